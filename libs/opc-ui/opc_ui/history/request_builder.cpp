/*
 * Turns the text and choices of a history form into a request that can be sent. build_request
 * resolves the node first, then picks the range, then fills in raw or processed details, and the
 * first step that fails ends it with a sentence for the user. Typed times go through parse_utc,
 * which cuts the text into a date and a clock time and gives none as soon as a helper refuses its
 * part. Nothing here keeps state or reads a clock: the current time comes in as an argument.
 */
#include <opc_ui/history/view.hpp>

#include <opc_ui/proto/tags.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::history {
namespace {

using opc_core::codec::text::ticks_of_unix_ms;
namespace engine = opc_engine::engine;
constexpr std::int64_t hour_ms = 3'600'000;
constexpr std::int64_t builder_day_ms = 86'400'000;

// Both ends are Unix milliseconds; build_request turns them into DateTime ticks as its last step.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

std::string not_a_time(std::string_view field) {
    return fmt::format("\"{}\" is not a UTC time. Write it as 2026-10-13 14:30 or 2026-10-13 14:30:00.", field);
}

// C++ division rounds towards zero, which would put times before 1970 in the wrong day or
// interval. floor_div(-1, 86'400'000) is -1, where plain division gives 0. The divisor must not be
// 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// "from" is required, while a blank "to" keeps now_ms as the end. A "from" in the future with a
// blank "to" therefore fails the order check too.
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
    // Equal times are refused as well, so a custom range that is returned is never empty.
    if (range.end <= range.start) return hvx_core::fail(std::string("\"to\" must be later than \"from\"."));
    return range;
}

// Any preset but the first two gets today, counted from UTC midnight. That includes Custom, whose
// result build_request replaces.
Range preset_range(RangePreset preset, std::int64_t now_ms) {
    if (preset == RangePreset::LastHour) return {now_ms - hour_ms, now_ms};
    if (preset == RangePreset::LastEightHours) return {now_ms - 8 * hour_ms, now_ms};
    return {floor_div(now_ms, builder_day_ms) * builder_day_ms, now_ms};
}

// Whole intervals only, unless nothing would be left of the range.
Range aligned(Range range, std::int64_t interval_ms) {
    // At 14:37 with 15 min intervals, the last hour 13:37 to 14:37 becomes 13:30 to 14:30. At
    // 00:03 with 5 min intervals, today would shrink to 00:00 to 00:00, so the range stays as it
    // was.
    const std::int64_t start = floor_div(range.start, interval_ms) * interval_ms;
    const std::int64_t end = range.end - (range.end % interval_ms);
    if (end > start) return {start, end};
    return range;
}

}  // namespace

const AggregateChoice& aggregate_choice(std::uint8_t index) { return aggregates[std::min<std::size_t>(index, aggregates.size() - 1)]; }

// Every interval in the table is above 0, so the result can be used as a divisor in aligned.
const IntervalChoice& interval_choice(std::uint8_t index) { return intervals[std::min<std::size_t>(index, intervals.size() - 1)]; }

hvx_core::Result<opc_ui::history::HistoryRequest> build_request(const history::HistoryForm& form,
                                                                std::span<const std::string> namespaces,
                                                                std::int64_t now_ms) {
    // The node comes before the times, so when both are wrong the user reads about the node first.
    auto node = node_entry(form.node, namespaces);
    if (!node) return hvx_core::fail(node.error());
    Range range = preset_range(form.range_preset, now_ms);
    if (form.range_preset >= RangePreset::Custom) {
        auto custom = custom_range_of(form, now_ms);
        if (!custom) return hvx_core::fail(custom.error());
        range = *custom;
    }
    const bool processed = form.mode == HistoryMode::Processed;
    const std::int64_t interval_ms = interval_choice(form.interval).ms;
    // A custom range is sent exactly as typed; only the presets are cut to whole intervals.
    if (processed && form.range_preset < RangePreset::Custom) range = aligned(range, interval_ms);
    const opc_core::DateTime start{ticks_of_unix_ms(range.start)};
    const opc_core::DateTime end{ticks_of_unix_ms(range.end)};
    // Raw details are the starting value and are replaced for a processed read. Only the raw form
    // carries a page size.
    engine::HistoryDetails details = engine::RawDetails{start, end, values_per_page, true};
    if (processed)
        details = engine::ProcessedDetails{start, end, static_cast<double>(interval_ms),
                                           aggregate_choice(form.aggregate).aggregate};
    return opc_ui::history::HistoryRequest{std::string(opc_ui::history::query_node_text(form.node)), std::move(*node),
                                           std::move(details)};
}

namespace {

constexpr std::int64_t ms_per_day = 86'400'000;

// A decimal integer with an optional sign; none for a sign alone, an empty text or any other byte.
std::optional<std::int64_t> signed_number(std::string_view text) {
    // from_chars takes a minus sign but no plus, so the plus is removed first. A number too large
    // for 64 bits comes back as an error and gives none.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gives at least one part and keeps empty ones: "2026--01" becomes "2026", "" and "01", and the
// empty part then fails as a number. The parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t next = text.find(at, from);
        parts.push_back(text.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from));
        if (next == std::string_view::npos) return parts;
        from = next + 1;
    }
}

// Parts that must all be numbers; none when one is not.
template <std::size_t N>
std::optional<std::array<std::int64_t, N>> numbers(const std::vector<std::string_view>& parts) {
    // Missing parts stay 0 and parts past N are ignored, so callers check the count themselves.
    std::array<std::int64_t, N> values{};
    for (std::size_t i = 0; i < parts.size() && i < N; ++i) {
        const auto value = signed_number(parts[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    return values;
}

// Midnight of the date, which must exist: 30 February comes back as another day and fails.
std::optional<std::int64_t> midnight(std::string_view date) {
    const std::vector<std::string_view> parts = split(date, '-');
    if (parts.size() != 3) return std::nullopt;
    const auto ymd = numbers<3>(parts);
    if (!ymd) return std::nullopt;
    const auto [year, month, day] = *ymd;
    // These limits must come before the casts below: a month of 4294967297 would become 1 when
    // narrowed to 32 bits. OPC UA DateTime counts from 1601, hence the first year.
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const std::int64_t days =
        opc_core::codec::text::days_from_civil(year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day));
    std::int64_t back_year = 0;
    std::uint32_t back_month = 0;
    std::uint32_t back_day = 0;
    opc_core::codec::text::civil_from_days(days, back_year, back_month, back_day);
    if (back_year != year || back_month != month || back_day != day) return std::nullopt;
    return days * ms_per_day;
}

// "5" is 500 ms and "05" 50 ms: the digits are the leading places of the milliseconds.
std::optional<std::int64_t> fraction_ms(std::string_view digits) {
    // More than three digits are refused, not rounded. Empty digits pass and give 0, which a time
    // without a dot relies on.
    if (digits.size() > 3 || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::int64_t ms = 0;
    for (std::size_t i = 0; i < 3; ++i) ms = ms * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return ms;
}

// "14:30:05.25" gives 52,205 seconds and 250 ms, so 52,205,250. A fraction may also follow the
// minutes: "14:30.5" is half a second past 14:30.
std::optional<std::int64_t> time_of_day_ms(std::string_view time) {
    const std::size_t dot = time.find('.');
    const std::vector<std::string_view> clock = split(time.substr(0, dot), ':');
    if (clock.size() < 2 || clock.size() > 3) return std::nullopt;
    const auto hms = numbers<3>(clock);  // missing seconds stay 0
    const auto fraction = fraction_ms(dot == std::string_view::npos ? std::string_view() : time.substr(dot + 1));
    if (!hms || !fraction) return std::nullopt;
    const auto [hours, minutes, seconds] = *hms;
    // A leap second written as 60 is refused.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return std::nullopt;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + *fraction;
}

}  // namespace

std::optional<std::int64_t> parse_utc(std::string_view text) {
    std::string_view rest = hvx_core::unicode::trim(text);
    while (rest.ends_with('Z') || rest.ends_with('z')) rest.remove_suffix(1);
    rest = hvx_core::unicode::trim(rest);
    // The first T or space ends the date. With neither, substr takes the whole text as the date
    // and the result is its midnight.
    const std::size_t split_at = rest.find_first_of("T ");
    const std::string_view time = split_at == std::string_view::npos ? std::string_view() : hvx_core::unicode::trim(rest.substr(split_at + 1));
    const auto day = midnight(rest.substr(0, split_at));
    if (!day) return std::nullopt;
    if (time.empty()) return day;
    const auto in_day = time_of_day_ms(time);
    if (!in_day) return std::nullopt;
    return *day + *in_day;
}

hvx_core::Result<opc_core::NodeId> node_entry(std::string_view text, std::span<const std::string> namespaces) {
    const std::string_view typed = hvx_core::unicode::trim(text);
    if (typed.empty()) return hvx_core::fail("Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level.");
    auto node = proto::resolve_node_id(namespaces, typed);
    if (node) return std::move(*node);
    // Two kinds of failure get different sentences: text that cannot be read as a NodeId gets the
    // accepted forms, while a NodeId this server cannot resolve gets the reason from the error.
    if (!proto::names_no_node(node.error()))
        return hvx_core::fail(
            fmt::format("\"{}\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag.", typed));
    return hvx_core::fail(fmt::format("{} does not resolve on this server: {}.", typed, node.error().message()));
}

}  // namespace opc_ui::history
