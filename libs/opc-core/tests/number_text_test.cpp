/*
 * Feeds tables of floating-point values to the two formatters and compares the resulting text.
 * Each table crosses both points where plain notation gives way to exponent form, and also covers
 * negative zero, the smallest subnormal and the non-finite values. Comparing text lets a row tell
 * -0 from 0 and check NaN, which equality on the numbers could not do.
 */
#include <opc_core/codec/text/number.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

using opc_core::codec::text::format_double;
using opc_core::codec::text::format_float;

struct DoubleCase {
    double value;
    const char* text;
};

const DoubleCase double_cases[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {42.0, "42"},
    {0.1, "0.1"},
    {-2.5, "-2.5"},
    {123456.789, "123456.789"},
    {100000000000000.0, "100000000000000"},
    {1e-5, "0.00001"},                   // the lower bound is plain
    {9.99e-6, "9.99e-6"},                // just below it is not
    {999999999999999.9, "999999999999999.9"},
    {1e15, "1e15"},                      // the upper bound is not plain
    {-1e15, "-1e15"},
    {1.5e-7, "1.5e-7"},
    {-2.5e300, "-2.5e300"},
    {5e-324, "5e-324"},                  // the smallest subnormal
    {1.7976931348623157e308, "1.7976931348623157e308"},
    {1e100, "1e100"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

TEST(FormatDouble, ShortestDigitsInEitherNotation) {
    for (const DoubleCase& c : double_cases) EXPECT_EQ(format_double(c.value), c.text) << c.text;
}

struct FloatCase {
    float value;
    const char* text;
};

// The bounds hold in Float precision: 1e-5f is slightly below 1e-5 when widened to double, yet it
// must still print plainly.
const FloatCase float_cases[] = {
    {0.0f, "0"},
    {-0.0f, "-0"},
    {0.1f, "0.1"},     // Float digits, not the Double digits of the same value
    {1e-5f, "0.00001"},
    {std::bit_cast<float>(std::uint32_t{0x3727C5AB}), "9.999999e-6"},
    {1e14f, "100000000000000"},
    {std::bit_cast<float>(std::uint32_t{0x58635FA5}), "999999700000000"},
    {999999785664512.0f, "9.999998e14"},  // bits 0x58635FA6, the first Float in exponent form
    {1e15f, "1e15"},
    {3.4028235e38f, "3.4028235e38"},
    {1e-45f, "1e-45"},
    {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    {-std::numeric_limits<float>::infinity(), "-Infinity"},
};

TEST(FormatFloat, ShortestFloatDigitsWithFloatBounds) {
    // Pins the two literals to their bit patterns. The rows built from 0x3727C5AB and 0x58635FA5
    // are then exactly one Float below them, so no value lies untested between the two notations.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(1e-5f), 0x3727C5ACu);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(999999785664512.0f), 0x58635FA6u);
    for (const FloatCase& c : float_cases) EXPECT_EQ(format_float(c.value), c.text) << c.text;
}

}  // namespace
