#include <ua/server/monitored_item.hpp>

#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_ops.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <cmath>
#include <iterator>

namespace ua::server {

using opc_core::DataValue;

namespace {

void mark_overflow(DataValue& value) { value.status = value.status.value_or(status::Good) | status::overflow_bits; }

}  // namespace

bool MonitoredItem::sample(const AddressSpace& space, std::int64_t now_ms, std::int64_t now_ticks) {
    if (is_event_item() || mode == wire::MonitoringMode::Disabled || !node || now_ms < next_sample_ms_) return false;
    // The next sample on the item's own grid; a late tick does not move the grid.
    const auto interval = static_cast<std::int64_t>(std::max(1.0, sampling_ms));
    next_sample_ms_ = now_ms < next_sample_ms_ + interval ? next_sample_ms_ + interval : now_ms + interval;
    DataValue current = read_attribute(space, *node, target.attribute_id);
    if (target.index_range && !target.index_range->empty() && current.value) {
        auto range = wire::parse_numeric_range(*target.index_range);
        auto part = range ? wire::apply_numeric_range(*current.value, *range)
                          : Outcome<opc_core::Value>(std::unexpected(range.error()));
        if (part) {
            current.value = std::move(*part);
        } else {
            current.value.reset();
            current.status = part.error().status;
        }
    }
    if (!reports_change(data_filter, last_, current)) return false;
    last_ = current;
    select_timestamps(current, target.attribute_id == attribute::Value, timestamps, now_ticks);
    queue_value(std::move(current));
    return true;
}

void MonitoredItem::set_mode(wire::MonitoringMode next, std::int64_t now_ms) {
    if (next == mode) return;
    if (next == wire::MonitoringMode::Disabled) {
        clear();
    } else if (mode == wire::MonitoringMode::Disabled) {
        restart_sampling(now_ms);
        last_.reset();
    }
    mode = next;
}

void MonitoredItem::clear() {
    values_.clear();
    events_.clear();
    overflow_queued_ = false;
    released_ = 0;
    last_.reset();
}

void MonitoredItem::taken() {
    if (!reporting() && released_ > 0) --released_;
}

DataValue MonitoredItem::take_value() {
    DataValue value = std::move(values_.front());
    values_.pop_front();
    taken();
    return value;
}

std::vector<opc_core::Value> MonitoredItem::take_event() {
    QueuedEvent event = std::move(events_.front());
    events_.pop_front();
    if (event.overflow) overflow_queued_ = false;
    taken();
    return std::move(event.fields);
}

void MonitoredItem::queue_value(DataValue value) {
    if (values_.size() < queue_size) {
        values_.push_back(std::move(value));
        return;
    }
    // A queue of one always holds the newest value, and that is no loss to report.
    if (queue_size <= 1) {
        values_.back() = std::move(value);
        return;
    }
    if (discard_oldest) {
        values_.pop_front();
        values_.push_back(std::move(value));
        mark_overflow(values_.front());
    } else {
        values_.back() = std::move(value);
        mark_overflow(values_.back());
    }
}

void MonitoredItem::queue_event(std::vector<opc_core::Value> fields,
                                const std::function<std::vector<opc_core::Value>()>& overflow) {
    const std::size_t held = events_.size() - (overflow_queued_ ? 1 : 0);
    if (held < queue_size) {
        // Behind an overflow event that holds the last place, when the newest are the ones lost.
        auto at = overflow_queued_ && !discard_oldest ? std::prev(events_.end()) : events_.end();
        events_.insert(at, {std::move(fields), false});
        return;
    }
    // One overflow event tells of every loss until the client has it; it takes no place of an
    // event and is never dropped itself.
    if (!overflow_queued_) {
        overflow_queued_ = true;
        if (discard_oldest)
            events_.push_front({overflow(), true});
        else
            events_.push_back({overflow(), true});
    }
    if (!discard_oldest) return;
    events_.erase(std::next(events_.begin()));  // the oldest event behind the overflow event
    events_.push_back({std::move(fields), false});
}

void MonitoredItem::resize_queue(std::uint32_t size) {
    queue_size = size;
    while (values_.size() > size) {
        if (discard_oldest) {
            values_.pop_front();
            mark_overflow(values_.front());
        } else {
            values_.pop_back();
        }
    }
    const std::size_t kept = size + (overflow_queued_ ? 1 : 0);
    while (events_.size() > kept) {
        // The overflow event, first when the oldest go and last otherwise, stays.
        if (discard_oldest)
            events_.erase(overflow_queued_ ? std::next(events_.begin()) : events_.begin());
        else
            events_.erase(overflow_queued_ ? std::prev(events_.end(), 2) : std::prev(events_.end()));
    }
    released_ = std::min(released_, pending());
}

}  // namespace ua::server
