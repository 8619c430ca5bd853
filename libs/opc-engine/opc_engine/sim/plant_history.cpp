// The plant's answer to HistoryRead: the hour of per-second values each historizing signal keeps,
// in time order, a page of at most the values asked for. A page's continuation point is the
// source time of the next value (8 bytes, little-endian ticks), not a position: the hour moves on
// every second, and the server holds nothing for a point, so releasing one costs nothing.
#include <opc_engine/sim/plant_nodes.hpp>

#include <ua/server/service_config.hpp>
#include <ua/wire/services.hpp>

#include <mutex>
#include <optional>

namespace opc_engine::sim::nodes {
namespace {

constexpr std::size_t point_bytes = 8;

opc_core::ByteString point_of(std::int64_t ticks) {
    opc_core::ByteString bytes(point_bytes);
    for (std::size_t i = 0; i < point_bytes; ++i) bytes[i] = static_cast<std::uint8_t>(std::uint64_t(ticks) >> (8 * i));
    return bytes;
}

std::optional<std::int64_t> ticks_of(const opc_core::ByteString& point) {
    if (point.size() != point_bytes) return std::nullopt;
    std::uint64_t ticks = 0;
    for (std::size_t i = 0; i < point_bytes; ++i) ticks |= std::uint64_t(point[i]) << (8 * i);
    return static_cast<std::int64_t>(ticks);
}

bool in_range(const ua::wire::ReadRawModifiedDetails& details, std::int64_t ticks) {
    if (ticks < details.start_time.ticks) return false;
    return details.end_time.ticks == 0 || ticks <= details.end_time.ticks;  // no end: up to now
}

}  // namespace

ua::wire::HistoryReadResult PlantNodes::history_read(const ua::server::RequestContext&, ua::server::AddressSpace&,
                                                     const ua::wire::ReadRawModifiedDetails& details,
                                                     const ua::wire::HistoryReadValueId& item,
                                                     ua::wire::TimestampsToReturn) {
    ua::wire::HistoryReadResult result;
    const auto signal = model_ ? model_->index.find(item.node_id) : decltype(model_->index)::const_iterator{};
    if (!model_ || signal == model_->index.end()) {
        result.status_code = ua::status::Bad_HistoryOperationUnsupported;
        return result;
    }
    std::int64_t from = details.start_time.ticks;
    if (item.continuation_point && !item.continuation_point->empty()) {
        const auto next = ticks_of(*item.continuation_point);
        if (!next) {
            result.status_code = ua::status::Bad_ContinuationPointInvalid;
            return result;
        }
        from = *next;
    }
    ua::wire::HistoryData page;
    std::shared_lock guard(model_->history_lock);
    const auto series = model_->history.find(signal->second);
    if (series != model_->history.end()) {
        for (const opc_core::DataValue& value : series->second) {
            const std::int64_t at = value.source_timestamp.value_or(0);
            if (at < from || !in_range(details, at)) continue;
            if (details.num_values_per_node != 0 && page.data_values.size() == details.num_values_per_node) {
                result.continuation_point = point_of(at);
                break;
            }
            page.data_values.push_back(value);
        }
    }
    result.history_data = ua::wire::to_extension(page);
    return result;
}

}  // namespace opc_engine::sim::nodes
