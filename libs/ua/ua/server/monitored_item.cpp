#include <ua/server/monitored_item.hpp>

#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_ops.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/subscription_status.hpp>

#include <cmath>

namespace ua::server {

using opc_core::DataValue;

namespace {

void mark_overflow(DataValue& value) { value.status = value.status.value_or(status::Good) | status::overflow_bits; }

// Data changes by value and status; timestamps alone are no change.
bool changed(const std::optional<DataValue>& last, const DataValue& now) {
    return !last || last->value != now.value || last->status.value_or(0) != now.status.value_or(0);
}

}  // namespace

void MonitoredItem::sample(const AddressSpace& space, std::int64_t now_ms, std::int64_t now_ticks) {
    if (is_event_item() || mode == wire::MonitoringMode::Disabled || !node || now_ms < next_sample_ms_) return;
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
    if (!changed(last_, current)) return;
    last_ = current;
    const bool source = timestamps == wire::TimestampsToReturn::Source || timestamps == wire::TimestampsToReturn::Both;
    const bool server = timestamps == wire::TimestampsToReturn::Server || timestamps == wire::TimestampsToReturn::Both;
    if (!source || target.attribute_id != attribute::Value) {
        current.source_timestamp.reset();
        current.source_picoseconds.reset();
    }
    current.server_picoseconds.reset();
    current.server_timestamp.reset();
    if (server) current.server_timestamp = now_ticks;
    queue_value(std::move(current));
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

void MonitoredItem::queue_event(std::vector<opc_core::Value> fields) {
    if (events_.size() >= queue_size) {
        if (!discard_oldest) return;
        events_.pop_front();
    }
    events_.push_back(std::move(fields));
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
    while (events_.size() > size) discard_oldest ? events_.pop_front() : events_.pop_back();
}

}  // namespace ua::server
