#include "fusion/value_text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <span>

namespace halvex {
namespace {

// Number texts as every view of the workbench prints them.
std::string grouped_digits(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string grouped_integer(std::uint64_t n) { return grouped_digits(std::to_string(n)); }

std::string integer_text(std::int64_t v) {
    // The magnitude as unsigned, so that the most negative value prints too.
    const std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    return (v < 0 ? "-" : "") + grouped_integer(magnitude);
}

// At most three decimals, trailing zeros dropped; a whole number below 1000 keeps ".0"; "-" only
// when something other than zero shows.
std::string number_text(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    const std::string fixed = ::fmt::format("{:.3f}", std::fabs(x));
    const auto point = fixed.find('.');
    std::string_view whole(fixed.data(), point);
    std::string_view fraction(fixed.data() + point + 1, fixed.size() - point - 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    std::string out = grouped_digits(whole);
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    } else if (whole.size() <= 3) {
        out += ".0";
    }
    const bool zero = whole == "0" && fraction.empty();
    if (std::signbit(x) && !zero) out.insert(out.begin(), '-');
    return out;
}

std::string hex_with_spaces(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        out += ::fmt::format("{:02X}", bytes[i]);
    }
    return out;
}

}  // namespace

std::string fmt::value_text(const TagReading& reading) {
    if (std::holds_alternative<tag_state::Offline>(reading)) return "offline";
    if (std::holds_alternative<tag_state::NoValueYet>(reading)) return "\u2014";
    const auto& value = std::get<Reading>(reading).value;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return integer_text(*i);
    if (const double* f = std::get_if<double>(&value)) return number_text(*f);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return hex_with_spaces(std::get<std::vector<std::uint8_t>>(value));
}

std::optional<Reading> fusion::comparable_reading(const TagReading& reading, std::int64_t now_ms) {
    if (const auto* r = std::get_if<Reading>(&reading)) return *r;
    if (const auto* offline = std::get_if<tag_state::Offline>(&reading)) {
        Reading idle;
        idle.value = std::string();
        idle.detail = offline->message;
        idle.quality = hvx_core::Quality::Idle;
        idle.stale = false;
        idle.read_at = now_ms;
        return idle;
    }
    return std::nullopt;
}

}  // namespace halvex
