/*
 * Rounds to two decimals, then trims the text.
 */
#include <opc_core/codec/text/short_number.hpp>

#include <opc_core/codec/text/number.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_core::codec::text {

std::string short_number_text(double value) {
    if (!std::isfinite(value)) return format_double(value);
    // The fixed decimals guarantee a point, which stops the zero stripping: 100.00 becomes 100,
    // not 1.
    std::string out = fmt::format("{:.2f}", value);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    // -0.004 arrives here as "-0".
    if (out == "-0") out = "0";
    return out;
}

}  // namespace opc_core::codec::text
