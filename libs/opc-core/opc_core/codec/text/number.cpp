/*
 * Formats Float and Double through one template that settles NaN, infinities and zero first, then
 * picks plain or exponent form by magnitude. The public functions differ only in the bounds they
 * pass.
 */
#include <opc_core/codec/text/number.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace opc_core::codec::text {
namespace {

template <class F>
std::string format_number(F value, F lower, F upper) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    const auto digits = hvx_core::shortest_decimal::digits_of(value);
    const F magnitude = std::fabs(value);
    // The range is half-open: 1e15 itself takes the exponent form.
    return magnitude >= lower && magnitude < upper ? hvx_core::shortest_decimal::plain_text(digits)
                                                   : hvx_core::shortest_decimal::exponent_text(digits);
}

}  // namespace

std::string format_double(double value) { return format_number(value, 1e-5, 1e15); }

std::string format_double_plain(double value) {
    // Every finite nonzero magnitude lies within these bounds, so the exponent branch is never
    // taken.
    return format_number(value, 0.0, std::numeric_limits<double>::infinity());
}

std::string format_float(float value) {
    // Given as bits, the bounds are exact Float values.
    static constexpr float lower = std::bit_cast<float>(std::uint32_t{0x3727C5AC});  // nearest to 1e-5
    static constexpr float upper = std::bit_cast<float>(std::uint32_t{0x58635FA6});  // 999999785664512
    return format_number(value, lower, upper);
}

}  // namespace opc_core::codec::text
