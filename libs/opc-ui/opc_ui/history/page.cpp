/*
 * Turns returned data values into points and derives from them what the view draws. apply_page
 * drives the rest: it appends the page's points, then builds the shape from all points so far, the
 * table lines from points and shape, and the decimals from the shape. That order matters, since
 * each step reads the one before.
 */
#include <opc_ui/history/page.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>
#include <opc_core/codec/text/value.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc_ui::history {
namespace {

constexpr std::int32_t most_decimals = 4;

// Unix milliseconds of DateTime ticks, rounded down.
std::int64_t unix_ms(std::int64_t ticks) {
    // Division truncates toward zero, so a negative remainder needs one step down: -1 tick divides
    // to 0 and becomes -1 ms. The epoch shift comes after the rounding.
    std::int64_t ms = ticks / opc_core::codec::text::ticks_per_ms;
    if (ticks % opc_core::codec::text::ticks_per_ms < 0) --ms;
    return ms - opc_core::codec::text::unix_epoch_ms;
}

void describe_scalar(HistoryPoint& point, const opc_core::Variant& scalar) {
    if (const auto number = opc_core::numeric_value(scalar)) {
        point.numeric = true;
        point.value = *number;
        // A 64-bit integer is also kept as it is, because a double cannot hold each integer above
        // 2^53 exactly.
        if (const auto* i = std::get_if<std::int64_t>(&scalar)) point.wide = *i;
        if (const auto* u = std::get_if<std::uint64_t>(&scalar)) point.wide = *u;
        return;
    }
    if (const auto* flag = std::get_if<bool>(&scalar)) {
        point.text = *flag ? "true" : "false";
        return;
    }
    if (const auto* text = std::get_if<opc_core::NullableString>(&scalar)) {
        // A null string shows its type name, which keeps it apart from an empty one.
        point.text = text->value_or("String");
        return;
    }
    point.text = opc_core::codec::text::variant_type_name(scalar);
}

// The logarithm of 0 is minus infinity and that of a negative number is NaN. Both are caught
// before the cast, which is undefined outside the 32-bit range.
std::int32_t saturated_log10_floor(double d) {
    const double exponent = std::floor(std::log10(d));
    if (std::isnan(exponent)) return 0;
    if (exponent >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (exponent <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(exponent);
}

}  // namespace

std::optional<HistoryPoint> point_of(const opc_core::DataValue& value) {
    const std::optional<std::int64_t> at = value.source_timestamp ? value.source_timestamp : value.server_timestamp;
    if (!at) return std::nullopt;
    HistoryPoint point;
    point.time_ms = unix_ms(*at);
    point.status = value.status.value_or(0);
    // An empty value still makes a point with its time and status, but with neither number nor
    // text.
    if (!value.value || value.value->is_null()) return point;
    if (const auto* scalar = value.value->scalar()) describe_scalar(point, *scalar);
    else point.text = opc_core::debug_text(*value.value);
    return point;
}

std::vector<HistoryLine> table_lines(std::span<const HistoryPoint> points, const HistoryShape& shape) {
    std::vector<HistoryLine> lines;
    lines.reserve(points.size());
    for (std::size_t k = points.size(); k-- > 0;) {
        lines.emplace_back(RowLine{k});
        std::optional<std::size_t> gap;
        // Walks the bands for each point, so the cost is points times bands. Bad bands are
        // skipped, as their values have rows of their own.
        for (std::size_t b = 0; b < shape.bands.size(); ++b)
            if (!shape.bands[b].bad && shape.bands[b].end_ms == points[k].time_ms) gap = b;
        if (gap) lines.emplace_back(GapLine{*gap});
    }
    return lines;
}

std::uint8_t shape_decimals(const HistoryShape& shape) {
    if (!shape.plottable) return 2;
    const double d = shape.max - shape.min;
    if (d > 0 && std::isfinite(d)) {
        // A range of 2.5 has floor 0 and gives 2 decimals; 250 gives 0; 0.003 has floor -3 and
        // gives 5, held at 4.
        const std::int64_t decimals = 2 - std::int64_t{saturated_log10_floor(d)};
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(decimals, 0, most_decimals));
    }
    return shape.max - std::trunc(shape.max) == 0 ? 0 : 2;
}

void apply_page(HistoryResult& result, const opc_engine::engine::shared::HistoryPage& page) {
    ++result.pages;
    result.page_status = page.status;
    // A value without any timestamp yields no point, so fewer points than values may be added.
    for (const opc_core::DataValue& value : page.values)
        if (auto point = point_of(value)) result.points.push_back(std::move(*point));
    result.cursor = page.cursor;
    result.status = Done{};
    result.shape = history_shape(result.points, shape_interval(result.details));
    result.lines = table_lines(result.points, result.shape);
    result.decimals = shape_decimals(result.shape);
}

// Raw reads have no interval and give nullopt. 2^63 is the first double too large for the result
// type, so it and anything above saturate before the cast.
std::optional<std::int64_t> shape_interval(const opc_engine::engine::HistoryDetails& details) {
    const auto* processed = std::get_if<opc_engine::engine::ProcessedDetails>(&details);
    if (!processed) return std::nullopt;
    const double ms = processed->interval_ms;
    if (std::isnan(ms)) return 0;
    if (ms >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (ms <= -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ms);
}

}  // namespace opc_ui::history
