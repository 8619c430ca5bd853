/*
 * Turns a typed UTC date, with or without a time of day, into milliseconds. parse_utc cleans the
 * text and cuts it at the first "T" or space; midnight converts the left part and time_of_day_ms
 * the right, and the two results are added. The helpers pass views into the caller's text and hand
 * failure up as nullopt, so one bad piece refuses the whole entry.
 */
#include <opc_ui/history/time_entry.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

namespace opc_ui::history {
namespace {

constexpr std::int64_t ms_per_day = 86'400'000;

// A decimal integer with an optional sign; none for a sign alone, an empty text or any other byte.
std::optional<std::int64_t> signed_number(std::string_view text) {
    // from_chars takes a minus sign but no plus, so the plus is dropped first. A number too large
    // for 64 bits sets error and is refused too.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gives at least one part: an empty text is one empty part, and "2026--13" has an empty middle
// that signed_number later refuses.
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
    // Missing parts stay 0 and parts past N are ignored, so callers check the count first.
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
    // The range check comes before the casts to unsigned, where a negative month or day would turn
    // into a huge one.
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
    if (digits.size() > 3 || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::int64_t ms = 0;
    // Places not typed count as 0: "25" runs 2, 25, 250. Empty digits give 0, which a time without
    // a dot relies on.
    for (std::size_t i = 0; i < 3; ++i) ms = ms * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return ms;
}

std::optional<std::int64_t> time_of_day_ms(std::string_view time) {
    const std::size_t dot = time.find('.');
    const std::vector<std::string_view> clock = split(time.substr(0, dot), ':');
    if (clock.size() < 2 || clock.size() > 3) return std::nullopt;
    const auto hms = numbers<3>(clock);  // missing seconds stay 0
    const auto fraction = fraction_ms(dot == std::string_view::npos ? std::string_view() : time.substr(dot + 1));
    if (!hms || !fraction) return std::nullopt;
    const auto [hours, minutes, seconds] = *hms;
    // Hour 24 and second 60 are refused, so the result stays below ms_per_day and cannot spill
    // into the next day.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return std::nullopt;
    // 14:30:05.250 is 870 minutes, then 52,205 seconds, then 52,205,250 ms.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + *fraction;
}

}  // namespace

std::optional<std::int64_t> parse_utc(std::string_view text) {
    std::string_view rest = hvx_core::unicode::trim(text);
    while (rest.ends_with('Z') || rest.ends_with('z')) rest.remove_suffix(1);
    // Trimmed again because "14:30 Z" leaves a space once the Z is gone.
    rest = hvx_core::unicode::trim(rest);
    const std::size_t split_at = rest.find_first_of("T ");
    const std::string_view time = split_at == std::string_view::npos ? std::string_view() : hvx_core::unicode::trim(rest.substr(split_at + 1));
    const auto day = midnight(rest.substr(0, split_at));
    if (!day) return std::nullopt;
    // A date alone, or one followed by a bare "T", means its midnight.
    if (time.empty()) return day;
    const auto in_day = time_of_day_ms(time);
    if (!in_day) return std::nullopt;
    return *day + *in_day;
}

}  // namespace opc_ui::history
