// Text forms of 64-bit floats that read back to the same value.
#pragma once

#include <string>

namespace mb_core {

// Shortest round-trip digits in plain decimal, never an exponent and no trailing ".0":
// 10, 0.1, -40, 1e-7 as 0.0000001. Not finite: "inf", "-inf", "NaN".
std::string plain_decimal(double value);

// The JSON number form of the map file: shortest round-trip digits, whole numbers keep ".0"
// (10.0, -40.0), an exponent outside 1e-5 .. 1e16 (1e16, 1.5e-7). Not finite: "null".
std::string json_number(double value);

}  // namespace mb_core
