#include <hvx_core/shortest_decimal.hpp>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using hvx_core::shortest_decimal::plain;

TEST(ShortestDecimal, FewestDigitsWithTheExponentWrittenOut) {
    struct DoubleCase {
        double value;
        const char* text;
    };
    for (const DoubleCase c : {DoubleCase{0.0, "0"}, DoubleCase{-0.0, "-0"}, DoubleCase{100.0, "100"},
                               DoubleCase{0.1, "0.1"}, DoubleCase{-40.25, "-40.25"}, DoubleCase{1e-7, "0.0000001"},
                               DoubleCase{1e23, "100000000000000000000000"},
                               DoubleCase{100.10000000000001, "100.10000000000001"},
                               DoubleCase{123456789012.5, "123456789012.5"}})
        EXPECT_EQ(plain(c.value), c.text) << c.text;

    struct FloatCase {
        float value;
        const char* text;
    };
    for (const FloatCase c : {FloatCase{1e20f, "100000000000000000000"}, FloatCase{3e10f, "30000000000"},
                              FloatCase{0.1f, "0.1"}, FloatCase{-2.5e-6f, "-0.0000025"},
                              FloatCase{16777216.0f, "16777216"}})
        EXPECT_EQ(plain(c.value), c.text) << c.text;

    EXPECT_EQ(plain(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(plain(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(plain(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(ShortestDecimal, TheExtremesReadBackAsTheSameValue) {
    for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                     -std::numeric_limits<double>::min(), 5e-324, 1.7976931348623157e308}) {
        const std::string text = plain(v);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
    for (float v : {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()}) {
        const std::string text = plain(v);
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
}

TEST(ShortestDecimal, DigitsAndTheirExponentForm) {
    using namespace hvx_core::shortest_decimal;
    const Digits small = digits_of(-1.5e-7);
    EXPECT_TRUE(small.negative);
    EXPECT_EQ(small.digits, "15");
    EXPECT_EQ(small.exponent, -7);
    EXPECT_EQ(exponent_text(small), "-1.5e-7");
    EXPECT_EQ(exponent_text(digits_of(1e16)), "1e16");
    EXPECT_EQ(exponent_text(digits_of(3e10f)), "3e10");
    EXPECT_EQ(plain_text(digits_of(1.2345679e14f)), "123456790000000");
}

}  // namespace
