// A number shown where space is short (chart axes, compact summaries): at most two decimals, no
// trailing zeros and no trailing point. 1.5 gives "1.5", 2 gives "2", 0.004 gives "0".
#pragma once

#include <string>

namespace opc_core::codec::text {

// "NaN", "Infinity" and "-Infinity" as `format_double` writes them; a value that rounds to zero is
// "0", never "-0".
std::string short_number_text(double value);

}  // namespace opc_core::codec::text
