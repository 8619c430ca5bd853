// The map file's text form of a 64-bit float that reads back to the same value. The plain
// shortest text of a value is hvx_core::shortest_decimal::plain.
#pragma once

#include <string>

namespace mb_core {

// The JSON number form of the map file: shortest round-trip digits, whole numbers keep ".0"
// (10.0, -40.0), an exponent outside 1e-5 .. 1e16 (1e16, 1.5e-7). Not finite: "null".
std::string json_number(double value);

}  // namespace mb_core
