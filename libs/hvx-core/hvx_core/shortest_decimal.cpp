#include <hvx_core/shortest_decimal.hpp>

#include <charconv>
#include <cmath>
#include <string_view>

namespace hvx_core::shortest_decimal {
namespace {

// std::to_chars' scientific form without a precision gives the shortest round-trip digits. Its
// fixed form does not: it writes the fixed text nearest the value, which for large values is the
// exact binary value (the double 1e23 reads 99999999999999991611392, the float 3e10 30000001024).
template <class F>
Digits digits_from_scientific(F value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));  // "-1.2345679e+14"
    Digits out;
    if (text.starts_with('-')) {
        out.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') out.digits += c;
    std::string_view exponent = text.substr(e + 1);
    if (exponent.starts_with('+')) exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), out.exponent);
    return out;
}

template <class F>
std::string plain_of(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return plain_text(digits_of(value));
}

}  // namespace

Digits digits_of(double value) { return digits_from_scientific(value); }

Digits digits_of(float value) { return digits_from_scientific(value); }

std::string plain_text(const Digits& d) {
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

std::string exponent_text(const Digits& d) {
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

std::string plain(double value) { return plain_of(value); }

std::string plain(float value) { return plain_of(value); }

}  // namespace hvx_core::shortest_decimal
