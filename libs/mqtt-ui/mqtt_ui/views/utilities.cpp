/*
 * Turns stored values (epoch milliseconds, hex colours, comma-separated names) into what the views
 * show. Input that cannot be read gives an empty text or a default colour, and a name without a CN
 * part comes back whole.
 */
#include <mqtt_ui/views/utilities.hpp>

#include <charconv>
#include <ctime>
#include <limits>

namespace mqtt_ui::views {

std::string format_local_ms(std::int64_t ms, const char* pattern) {
    std::int64_t seconds = ms / 1000;
    // Division truncates towards zero: -1 ms must fall in second -1, not 0, or times just before
    // the epoch would read a second late.
    if (ms % 1000 < 0) --seconds;  // towards negative infinity
    // std::time_t and the tm year (an int) bound the dates that can be written.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<int>::max() - 1900) * 366 * 86400;
    if (seconds > limit || seconds < -limit) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
    // strftime returns 0 when the result does not fit in 64 bytes, which gives an empty string.
    return std::string(text, n);
}

std::string format_date_ms(std::int64_t ms) { return format_local_ms(ms, "%Y-%m-%d"); }

Rgba parse_hex_color(std::string_view text) {
    while (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return {};
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t value = 0;
    // from_chars stops at the first character that is no hex digit, so the end is checked as well:
    // "12x456" is refused.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return {};
    // The narrowing casts keep the low byte of each shift: "1A2B3C" gives 26, 43 and 60, fully
    // opaque.
    return Rgba{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255};
}

std::string common_name(std::string_view dn) {
    std::string_view rest = dn;
    for (;;) {
        const auto comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        // The prefix stays in the result: "O=x, CN=client" gives "CN=client". The first match
        // wins.
        if (part.starts_with("CN=")) return std::string(part);
        if (comma == std::string_view::npos) return std::string(dn);
        rest.remove_prefix(comma + 1);
    }
}

}  // namespace mqtt_ui::views
