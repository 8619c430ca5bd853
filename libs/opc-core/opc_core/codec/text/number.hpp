// Display text of Float and Double values: the fewest digits that read back to the same value,
// plain decimal for moderate magnitudes, exponent form otherwise.
#pragma once

#include <string>

namespace opc_core::codec::text {

// "NaN", "Infinity", "-Infinity"; zero and magnitudes from 1e-5 up to below 1e15 in plain decimal
// (0, -0, 0.1, 100000000000000); all others with a lowercase "e" and a bare exponent (1e15, 5e-324).
std::string format_double(double value);

// As `format_double`, but plain decimal at every magnitude, never an exponent: 500, 0.25,
// 0.0000001, 100000000000000000000000 for 1e23.
std::string format_double_plain(double value);

// As `format_double` with the shortest Float digits; the plain range is bounded by the Float
// nearest to 1e-5 and by 999999785664512, three Float steps below the one nearest to 1e15.
std::string format_float(float value);

}  // namespace opc_core::codec::text
