#include <opc_ui/history/request_builder.hpp>

#include <opc_ui/history/node_entry.hpp>
#include <opc_ui/history/time_entry.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <limits>
#include <optional>

namespace opc_ui::history {
namespace {

namespace engine = opc_engine::engine;
constexpr std::int64_t hour_ms = 3'600'000;
constexpr std::int64_t builder_day_ms = 86'400'000;

struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

std::string not_a_time(std::string_view field) {
    return fmt::format("\"{}\" is not a UTC time. Write it as 2026-10-13 14:30 or 2026-10-13 14:30:00.", field);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

hvx_core::Result<Range> custom_range_of(const history::HistoryForm& form, std::int64_t now_ms) {
    const auto start = parse_utc(form.from_text);
    if (!start) return hvx_core::fail(not_a_time("from"));
    Range range{*start, now_ms};
    const std::string_view to = hvx_core::unicode::trim(form.to_text);
    if (!to.empty()) {
        const auto end = parse_utc(to);
        if (!end) return hvx_core::fail(not_a_time("to"));
        range.end = *end;
    }
    if (range.end <= range.start) return hvx_core::fail(std::string("\"to\" must be later than \"from\"."));
    return range;
}

Range preset_range(std::uint8_t preset, std::int64_t now_ms) {
    if (preset == 0) return {now_ms - hour_ms, now_ms};
    if (preset == 1) return {now_ms - 8 * hour_ms, now_ms};
    return {floor_div(now_ms, builder_day_ms) * builder_day_ms, now_ms};
}

// Whole intervals only, unless nothing would be left of the range.
Range aligned(Range range, std::int64_t interval_ms) {
    const std::int64_t start = floor_div(range.start, interval_ms) * interval_ms;
    const std::int64_t end = range.end - (range.end % interval_ms);
    if (end > start) return {start, end};
    return range;
}

}  // namespace

const AggregateChoice& aggregate_choice(std::uint8_t index) { return aggregates[std::min<std::size_t>(index, aggregates.size() - 1)]; }

const IntervalChoice& interval_choice(std::uint8_t index) { return intervals[std::min<std::size_t>(index, intervals.size() - 1)]; }

std::int64_t ticks_of_unix_ms(std::int64_t unix_ms) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t since_1601 = 0;
    if (__builtin_add_overflow(unix_ms, opc_core::codec::text::unix_epoch_ms, &since_1601)) since_1601 = max;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(since_1601, opc_core::codec::text::ticks_per_ms, &ticks))
        return since_1601 >= 0 ? max : std::numeric_limits<std::int64_t>::min();
    return ticks;
}

std::int64_t unix_ms_of_ticks(std::int64_t ticks) {
    return floor_div(ticks, opc_core::codec::text::ticks_per_ms) - opc_core::codec::text::unix_epoch_ms;
}

hvx_core::Result<opc_ui::history::HistoryRequest> build_request(const history::HistoryForm& form,
                                                                std::span<const std::string> namespaces,
                                                                std::int64_t now_ms) {
    auto node = node_entry(form.node, namespaces);
    if (!node) return hvx_core::fail(node.error());
    Range range = preset_range(form.range_preset, now_ms);
    if (form.range_preset >= custom_range) {
        auto custom = custom_range_of(form, now_ms);
        if (!custom) return hvx_core::fail(custom.error());
        range = *custom;
    }
    const bool processed = form.mode == 1;
    const std::int64_t interval_ms = interval_choice(form.interval).ms;
    if (processed && form.range_preset < custom_range) range = aligned(range, interval_ms);
    const opc_core::DateTime start{ticks_of_unix_ms(range.start)};
    const opc_core::DateTime end{ticks_of_unix_ms(range.end)};
    engine::HistoryDetails details = engine::RawDetails{start, end, values_per_page, true};
    if (processed)
        details = engine::ProcessedDetails{start, end, static_cast<double>(interval_ms),
                                           aggregate_choice(form.aggregate).aggregate};
    return opc_ui::history::HistoryRequest{std::string(opc_ui::history::query_node_text(form.node)), std::move(*node),
                                           std::move(details)};
}

}  // namespace opc_ui::history
