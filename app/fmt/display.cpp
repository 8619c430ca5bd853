/*
 * Turns numbers, durations, times, bytes and paths into the text shown to the user, and builds a
 * muted connection notice. The functions keep no state, and odd input such as NaN, a negative time
 * or a path that is not UTF-8 is handled in the function that meets it.
 */
#include "fmt/display.hpp"

#include <hvx_core/hex_text.hpp>
#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/thousands.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace halvex::display {
namespace {

// The components that make a path's identity: repeated separators, a trailing separator and "."
// inside the path do not count.
std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> parts;
    for (const auto& part : path) {
        // A trailing separator shows up as an empty last component. "/home//ann/./docs/" gives
        // "/", "home", "ann", "docs"; a "." at the very start is kept.
        if (part.empty()) continue;
        if (part == "." && !parts.empty()) continue;
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

std::string shortest_decimal(double x) { return hvx_core::shortest_decimal::plain(x); }

std::string group_thousands(std::uint64_t n) { return hvx_core::thousands::grouped(n); }

// Writes at most three decimals without trailing zeros and groups the whole part. Below 1000 at
// least one decimal stays, so 5 gives "5.0", while a whole number from 1000 up has none.
std::string number_text(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    const double magnitude = std::fabs(x);
    // 2^64 and above would not fit the integer part; such a double is a whole number, written
    // in full rather than capped at the largest 64-bit value.
    if (magnitude >= 18446744073709551616.0) {
        std::string out = x < 0 ? "-" : "";
        out += hvx_core::thousands::grouped_digits(shortest_decimal(magnitude));
        return out;
    }

    const double whole = std::trunc(magnitude);
    std::uint64_t integer = static_cast<std::uint64_t>(whole);
    // The part after the point is formatted by itself and is below 1, so the text is either "0."
    // with three digits or, after rounding up, "1.000".
    const std::string fraction = ::fmt::format("{:.3f}", magnitude - whole);
    std::string decimals;
    if (fraction.starts_with('1')) {
        ++integer;  // 0.9996 rounds up to the next whole number
        decimals = "000";
    } else {
        decimals = fraction.substr(2, 3);
    }
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    // Tested after the carry: 999.9996 has become 1000 by now and gets no ".0".
    if (decimals.empty() && integer < 1000) decimals.push_back('0');
    // A minus sign is written only if some digit is not zero, so -0.0001 gives "0.0" and not
    // "-0.0".
    const bool shows_nonzero = integer != 0 || decimals.find_first_not_of('0') != std::string::npos;
    std::string out = x < 0 && shows_nonzero ? "-" : "";
    out += group_thousands(integer);
    if (!decimals.empty()) {
        out += '.';
        out += decimals;
    }
    return out;
}

// 2.5 stays "2.5", while 2.04 is rounded to "2.0" and shown as "2".
std::string one_decimal(double x) {
    std::string text = ::fmt::format("{:.1f}", x);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

// 999 gives "999 ms", 1500 "1.5 s" and 90000 "1.5 min". Negative values stay in milliseconds.
std::string duration_text(std::int64_t ms) {
    if (ms <= 999) return ::fmt::format("{} ms", ms);
    if (ms < 60000) return one_decimal(double(ms) / 1000.0) + " s";
    return one_decimal(double(ms) / 60000.0) + " min";
}

std::string utc_timestamp(std::int64_t ms) {
    // Floor division, so that a time before the epoch keeps a millisecond part from 0 to 999.
    std::int64_t seconds = ms / 1000;
    std::int64_t millis = ms % 1000;
    // For -1 the division gives 0 seconds and -1 ms, which becomes -1 second and 999 ms:
    // "1969-12-31T23:59:59.999Z".
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // A time whose year does not fit the calendar structure gives an empty string.
    if (!::gmtime_r(&t, &utc)) return {};
    return ::fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                         utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

std::string hex_with_spaces(std::span<const std::uint8_t> bytes) { return hvx_core::hex::spaced(bytes); }

std::string home_relative(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home) {
    if (home && !home->empty()) {
        const auto base = components(*home);
        const auto parts = components(path);
        // Whole components are compared, so "/home/ann2" is not taken to lie under "/home/ann".
        // The size test comes first because std::equal would otherwise read past the end of a
        // shorter path.
        if (parts.size() >= base.size() && std::equal(base.begin(), base.end(), parts.begin())) {
            if (parts.size() == base.size()) return "~";
            std::string rest;
            for (std::size_t i = base.size(); i < parts.size(); ++i) {
                if (!rest.empty()) rest += '/';
                rest += parts[i].native();
            }
            return "~/" + hvx_core::utf8::lossy(rest);
        }
    }
    return hvx_core::utf8::lossy(path.native());
}

ConnectionNotice notice(std::string_view icon, std::optional<std::string> label, std::string text,
                        std::optional<std::string> action) {
    // The values follow the field order of ConnectionNotice, which differs from the parameter
    // order; `action` becomes its command.
    return ConnectionNotice{std::move(text), std::move(label), std::move(action), std::string(icon), Tone::Muted};
}

}  // namespace halvex::display
