// One monitored item of a subscription: a data item samples one attribute of one node at its
// revised interval and queues the samples its data-change filter reports; an event item
// (attribute EventNotifier) queues the events that pass its filter. Full queues drop by the
// item's discard rule and mark the neighbour of the dropped value with the Overflow bit; an event
// queue that loses an event holds one overflow event besides its events until it is sent. An
// item in Sampling mode queues without reporting, except what a triggering item released.
#pragma once

#include <ua/server/data_change_filter.hpp>
#include <ua/server/event_filter.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ua::server {

struct MonitoredItem {
    std::uint32_t id = 0;
    wire::ReadValueId target;
    wire::MonitoringMode mode = wire::MonitoringMode::Reporting;
    wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Both;
    std::uint32_t client_handle = 0;
    double sampling_ms = 0;  // revised
    std::uint32_t queue_size = 1;  // revised
    bool discard_oldest = true;
    std::optional<CheckedEventFilter> filter;  // event items only
    DataFilter data_filter;  // data items only
    // The items of the same subscription this one triggers.
    std::set<std::uint32_t> links;
    const Node* node = nullptr;  // the watched node; nodes never move in the address space

    bool is_event_item() const { return target.attribute_id == attribute::EventNotifier; }
    bool reporting() const { return mode == wire::MonitoringMode::Reporting; }

    // Takes a sample when one is due at `now_ms`; true when it was queued (its filter reports
    // it; the first sample always is).
    bool sample(const AddressSpace& space, std::int64_t now_ms, std::int64_t now_ticks);
    // Starts sampling anew (a new interval, a mode that leaves Disabled).
    void restart_sampling(std::int64_t now_ms) { next_sample_ms_ = now_ms; }
    // The next sample is queued whatever the filter says (a transfer sends the current values).
    void forget_last_sample() { last_.reset(); }
    // Disabled drops what is queued; leaving Disabled samples at once and reports that sample.
    void set_mode(wire::MonitoringMode next, std::int64_t now_ms);
    void queue_value(opc_core::DataValue value);
    // Queues an event's fields; when the full queue loses an event, `overflow` gives the fields
    // of the overflow event to hold besides them (first place when the oldest go, else last).
    void queue_event(std::vector<opc_core::Value> fields, const std::function<std::vector<opc_core::Value>()>& overflow);
    // Shrinks the queue to a new size by the discard rule.
    void resize_queue(std::uint32_t size);
    void clear();

    std::size_t pending() const { return values_.size() + events_.size(); }
    // What the next message may take: everything when reporting, else what a trigger released.
    std::size_t reportable() const { return reporting() ? pending() : std::min(released_, pending()); }
    // A triggering item reported: what a Sampling item holds goes out with the next message.
    void release() { released_ = pending(); }
    bool has_value() const { return !values_.empty(); }
    bool has_event() const { return !events_.empty(); }
    opc_core::DataValue take_value();
    std::vector<opc_core::Value> take_event();

private:
    struct QueuedEvent {
        std::vector<opc_core::Value> fields;
        bool overflow = false;
    };
    void taken();

    std::int64_t next_sample_ms_ = 0;
    std::optional<opc_core::DataValue> last_;
    std::deque<opc_core::DataValue> values_;
    std::deque<QueuedEvent> events_;
    bool overflow_queued_ = false;
    std::size_t released_ = 0;
};

}  // namespace ua::server
