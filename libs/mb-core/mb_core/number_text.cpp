#include <mb_core/number_text.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <cmath>

namespace mb_core {

std::string json_number(double value) {
    if (!std::isfinite(value)) return "null";
    std::string out;
    if (std::signbit(value)) out.push_back('-');
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return out + "0.0";

    const auto shortest = hvx_core::shortest_decimal::digits_of(magnitude);
    // The layout of the JSON writer this format follows: plain decimal for 1e-5 <= |v| < 1e16,
    // otherwise d.ddde±x with the sign only when negative.
    const int exp10 = shortest.exponent;
    if (exp10 >= -5 && exp10 < 16) {
        out += hvx_core::shortest_decimal::plain_text(shortest);
        if (out.find('.') == std::string::npos) out += ".0";
        return out;
    }
    return out + hvx_core::shortest_decimal::exponent_text(shortest);
}

}  // namespace mb_core
