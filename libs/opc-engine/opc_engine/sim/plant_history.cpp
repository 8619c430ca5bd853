// The plant's answer to HistoryRead: the hour of per-second values each historizing signal keeps,
// oldest or newest first as the read asks, a page of at most the values asked for. A page's
// continuation point is the source time of the next value in that order (8 bytes, little-endian
// ticks), not a position: the hour moves on every second, and the server holds nothing for a
// point, so releasing one costs nothing.
#include <opc_engine/sim/plant_nodes.hpp>

#include <ua/server/service_config.hpp>
#include <ua/wire/services.hpp>

#include <algorithm>
#include <limits>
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

// The stretch of the hour a read covers and the way it walks. Oldest first from the start, up to
// the end or, with no end, up to now; newest first when the end lies before the start, or from
// the end back when only the end and a count are given.
struct Walk {
    std::int64_t oldest = 0, newest = 0;
    bool newest_first = false;
};

Walk walk_of(const ua::wire::ReadRawModifiedDetails& details) {
    const std::int64_t start = details.start_time.ticks, end = details.end_time.ticks;
    if (end == 0) return {start, std::numeric_limits<std::int64_t>::max(), false};
    const bool backwards = end < start || (start == 0 && details.num_values_per_node != 0);
    return {std::min(start, end), std::max(start, end), backwards};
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
    Walk walk = walk_of(details);
    if (item.continuation_point && !item.continuation_point->empty()) {
        const auto next = ticks_of(*item.continuation_point);
        if (!next) {
            result.status_code = ua::status::Bad_ContinuationPointInvalid;
            return result;
        }
        if (walk.newest_first)
            walk.newest = std::min(walk.newest, *next);
        else
            walk.oldest = std::max(walk.oldest, *next);
    }
    ua::wire::HistoryData page;
    const auto take = [&](auto first, auto last) {
        for (; first != last; ++first) {
            const std::int64_t at = first->source_timestamp.value_or(0);
            if (at < walk.oldest || at > walk.newest) continue;
            if (details.num_values_per_node != 0 && page.data_values.size() == details.num_values_per_node) {
                result.continuation_point = point_of(at);
                return;
            }
            page.data_values.push_back(*first);
        }
    };
    std::shared_lock guard(model_->history_lock);
    const auto series = model_->history.find(signal->second);
    if (series != model_->history.end()) {
        if (walk.newest_first)
            take(series->second.rbegin(), series->second.rend());
        else
            take(series->second.begin(), series->second.end());
    }
    result.history_data = ua::wire::to_extension(page);
    return result;
}

}  // namespace opc_engine::sim::nodes
