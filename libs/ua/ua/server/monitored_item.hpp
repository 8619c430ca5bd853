// One monitored item of a subscription: a data item samples one attribute of one node at its
// revised interval and queues the samples that changed; an event item (attribute EventNotifier)
// queues the events that pass its filter. Full queues drop by the item's discard rule and mark
// the neighbour of the dropped value with the Overflow bit.
#pragma once

#include <ua/server/event_filter.hpp>

#include <cstdint>
#include <deque>
#include <optional>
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
    const Node* node = nullptr;  // the watched node; nodes never move in the address space

    bool is_event_item() const { return target.attribute_id == attribute::EventNotifier; }
    bool reporting() const { return mode == wire::MonitoringMode::Reporting; }

    // Takes a sample when one is due at `now_ms`: queued when value or status differ from the
    // last sample (the first always is).
    void sample(const AddressSpace& space, std::int64_t now_ms, std::int64_t now_ticks);
    // Starts sampling anew (a new interval, a mode that leaves Disabled).
    void restart_sampling(std::int64_t now_ms) { next_sample_ms_ = now_ms; }
    void queue_value(opc_core::DataValue value);
    void queue_event(std::vector<opc_core::Value> fields);
    // Shrinks the queue to a new size by the discard rule.
    void resize_queue(std::uint32_t size);
    void clear() {
        values_.clear();
        events_.clear();
    }

    std::size_t pending() const { return values_.size() + events_.size(); }
    std::deque<opc_core::DataValue>& values() { return values_; }
    std::deque<std::vector<opc_core::Value>>& events() { return events_; }

private:
    std::int64_t next_sample_ms_ = 0;
    std::optional<opc_core::DataValue> last_;
    std::deque<opc_core::DataValue> values_;
    std::deque<std::vector<opc_core::Value>> events_;
};

}  // namespace ua::server
