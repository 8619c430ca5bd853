#include <opc_core/codec/text/number.hpp>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace opc_core::codec::text {
namespace {

// The shortest round-trip digits of a finite, non-zero value and its decimal exponent: the value
// is 0.d1d2d3... x 10^(exponent + 1), i.e. d1.d2d3... x 10^exponent.
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

template <class F>
ShortestDigits shortest_digits(F value) {
    // std::to_chars' scientific form without a precision is the shortest round trip ("1.5e-07").
    // Its fixed form is not enough: among equally short texts it picks the exact value, so the
    // Float 1e14 would read 100000000376832.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    ShortestDigits out;
    if (text.front() == '-') {
        out.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') out.digits += c;
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '+') exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), out.exponent);
    return out;
}

std::string plain_decimal(const ShortestDigits& d) {
    std::string out = d.negative ? "-" : "";
    const int integer_digits = d.exponent + 1;
    if (integer_digits <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-integer_digits), '0');
        out += d.digits;
    } else if (static_cast<std::size_t>(integer_digits) >= d.digits.size()) {
        out += d.digits;
        out.append(static_cast<std::size_t>(integer_digits) - d.digits.size(), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(integer_digits));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(integer_digits));
    }
    return out;
}

std::string exponent_form(const ShortestDigits& d) {
    std::string out = d.negative ? "-" : "";
    out += d.digits.front();
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += 'e';
    out += std::to_string(d.exponent);
    return out;
}

template <class F>
std::string format_number(F value, F lower, F upper) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    const ShortestDigits digits = shortest_digits(value);
    const F magnitude = std::fabs(value);
    return magnitude >= lower && magnitude < upper ? plain_decimal(digits) : exponent_form(digits);
}

}  // namespace

std::string format_double(double value) { return format_number(value, 1e-5, 1e15); }

std::string format_double_plain(double value) {
    return format_number(value, 0.0, std::numeric_limits<double>::infinity());
}

std::string format_float(float value) {
    static constexpr float lower = std::bit_cast<float>(std::uint32_t{0x3727C5AC});  // nearest to 1e-5
    static constexpr float upper = std::bit_cast<float>(std::uint32_t{0x58635FA6});  // 999999785664512
    return format_number(value, lower, upper);
}

}  // namespace opc_core::codec::text
