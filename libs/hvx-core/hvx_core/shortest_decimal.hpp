// The shortest decimal digits that read back as the same float or double, and the plain text
// (no exponent) built from them: the one place every protocol's value texts take them from.
#pragma once

#include <string>

namespace hvx_core::shortest_decimal {

// A finite value as sign, shortest round-trip digits d1 d2 ... dn (no leading zero unless the value
// is zero) and the decimal exponent of d1: the value is d1.d2...dn x 10^exponent.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The digits of a finite value. Not meaningful for NaN or infinity.
Digits digits_of(double value);
Digits digits_of(float value);

// The digits laid out without an exponent: the exponent becomes zeros or a leading "0.".
std::string plain_text(const Digits& digits);

// The digits with the exponent: d1.d2...dn e exponent, "1.5e-7", "1e16", "-2.5e300".
std::string exponent_text(const Digits& digits);

// The shortest plain decimal that reads back as `value`: 100, 0.1, 1e20 as a 1 and twenty zeros,
// 1e-7 as 0.0000001, -0 as "-0". Not finite: "NaN", "inf", "-inf". A float keeps the float's own
// digits: 0.1f reads "0.1" and 1e20f a 1 and twenty zeros, not its exact binary value.
std::string plain(double value);
std::string plain(float value);

}  // namespace hvx_core::shortest_decimal
