#include <mb_core/number_text.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mb_core {

std::string plain_decimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[400];  // the longest fixed form of a double has 309 integer digits or ~330 fraction digits
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc{}) return "NaN";  // cannot happen with this buffer
    return std::string(buf, end);
}

std::string json_number(double value) {
    if (!std::isfinite(value)) return "null";
    std::string out;
    if (std::signbit(value)) out.push_back('-');
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return out + "0.0";

    // Shortest digits d1 d2 ... dn and the exponent of d1, from the scientific form.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    if (ec != std::errc{}) return "null";
    const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits.push_back(c);
    const int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());

    // The layout of the JSON writer this format follows: plain decimal for 1e-5 <= |v| < 1e16,
    // otherwise d.ddde±x with the sign only when negative.
    const int n = static_cast<int>(digits.size());
    const int point = exp10 + 1;  // digits before the decimal point
    if (point > 0 && point <= 16) {
        if (n <= point) {
            out += digits;
            out.append(static_cast<std::size_t>(point - n), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point));
            out.push_back('.');
            out += digits.substr(static_cast<std::size_t>(point));
        }
    } else if (point <= 0 && point > -5) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out += std::to_string(exp10);
    }
    return out;
}

}  // namespace mb_core
