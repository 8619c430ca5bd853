/*
 * Pins the exact texts of the display helpers for numbers, durations, bytes, paths and notices.
 * The tables aim at the edges where a text changes its form: rounding up into the next group, the
 * switch from seconds to minutes, integers beyond 64 bits and bytes that are not valid UTF-8.
 */
#include "fmt/display.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace display = halvex::display;

// Rounding comes before the form is chosen. Below 1,000 a whole result keeps one decimal, so
// 0.9996 gives "1.0", while 999.9996 rounds to 1000 and gives "1,000" without one. A negative
// value that rounds to zero loses its sign.
TEST(NumberText, GroupsThousandsAndKeepsAtMostThreeDecimals) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0, "0.0"},
        {5, "5.0"},
        {2.5, "2.5"},
        {3.14159, "3.142"},
        {0.0004, "0.0"},
        {-0.5, "-0.5"},
        {-0.0004, "0.0"},
        {-0.0, "0.0"},
        {999.9996, "1,000"},
        {1234.5, "1,234.5"},
        {1234, "1,234"},
        {1234567.891, "1,234,567.891"},
        {0.9996, "1.0"},
        {0.9994, "0.999"},
        {-1000.0001, "-1,000"},
        {-999.9996, "-1,000"},
        // Whole numbers past 2^53 keep every digit of the value.
        {9007199254740993.0, "9,007,199,254,740,992"},
        {1e19, "10,000,000,000,000,000,000"},
        // Past 2^64 the integer part no longer fits 64 bits: written in full, not capped.
        {18446744073709551616.0, "18,446,744,073,709,552,000"},
        {1e20, "100,000,000,000,000,000,000"},
        {-1e20, "-100,000,000,000,000,000,000"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // The literal 9007199254740993.0 has no double of its own and is already ...992 when
    // number_text gets it. 2^64 is expected as its shortest digits, 18446744073709552, filled up
    // with three zeros.
    for (const auto& c : cases) EXPECT_EQ(display::number_text(c.x), c.text) << c.x;
    // The largest double has 309 integer digits, which need (309 - 1) / 3 = 102 commas.
    EXPECT_EQ(display::number_text(1.7976931348623157e308).size(), 309u + 102u) << "every digit, grouped";
}

TEST(GroupThousands, PutsACommaBeforeEachGroupOfThree) {
    EXPECT_EQ(display::group_thousands(0), "0");
    EXPECT_EQ(display::group_thousands(999), "999");
    EXPECT_EQ(display::group_thousands(1000), "1,000");
    EXPECT_EQ(display::group_thousands(123456), "123,456");
    EXPECT_EQ(display::grouped_integer(18446744073709551615u), "18,446,744,073,709,551,615");
}

TEST(DurationText, MillisecondsSecondsMinutes) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {250, "250 ms"}, {-5, "-5 ms"},    {999, "999 ms"},   {1000, "1 s"},      {1500, "1.5 s"},
        {2000, "2 s"},   {59950, "60 s"},  {59999, "60 s"},   {60000, "1 min"},   {90000, "1.5 min"},
        {120000, "2 min"}, {INT64_MIN, "-9223372036854775808 ms"},
    };
    // The unit follows from the milliseconds before rounding, so 59999 becomes "60 s" and not "1
    // min". Negative values stay in milliseconds; INT64_MIN has no positive counterpart in 64
    // bits, so its sign can't simply be flipped.
    for (const auto& c : cases) EXPECT_EQ(display::duration_text(c.ms), c.text) << c.ms;
    EXPECT_EQ(display::one_decimal(2.04), "2");
    EXPECT_EQ(display::one_decimal(0.25), "0.2") << "ties go to even, on the exact binary value";
}

TEST(HexWithSpaces, TwoUpperCaseDigitsPerByte) {
    const std::vector<std::uint8_t> bytes{0x00, 0x0F, 0xA0};
    EXPECT_EQ(display::hex_with_spaces(bytes), "00 0F A0");
    EXPECT_EQ(display::hex_with_spaces({}), "");
}

TEST(HomeRelative, WritesTheHomeFolderAsTilde) {
    const std::filesystem::path home = "/home/ada";
    EXPECT_EQ(display::home_relative("/home/ada", home), "~");
    EXPECT_EQ(display::home_relative("/home/ada/", home), "~");
    EXPECT_EQ(display::home_relative("/home/ada/plant/a.hvx.yaml", home), "~/plant/a.hvx.yaml");
    // Doubled slashes and "." parts are removed before the folders are compared.
    EXPECT_EQ(display::home_relative("/home/ada//plant/./a.hvx.yaml", home), "~/plant/a.hvx.yaml");
    EXPECT_EQ(display::home_relative("/home/adam/a.hvx.yaml", home), "/home/adam/a.hvx.yaml") << "whole components only";
    EXPECT_EQ(display::home_relative("/srv/a.hvx.yaml", home), "/srv/a.hvx.yaml");
    EXPECT_EQ(display::home_relative("/home/ada/a.hvx.yaml", std::nullopt), "/home/ada/a.hvx.yaml");
    // A byte that is not valid UTF-8 is shown as U+FFFD, so the result is text for display and may
    // no longer open the file.
    EXPECT_EQ(display::home_relative("/srv/caf\xC3\xA9-\xff.yaml", home), "/srv/caf\xC3\xA9-\xEF\xBF\xBD.yaml");
    EXPECT_EQ(display::home_relative("/home/ada/\xE2\x82", home), "~/\xEF\xBF\xBD") << "one U+FFFD for a cut sequence";
}

TEST(Notice, HasTheNeutralTone) {
    // The arguments run icon, label, text, command, while the struct starts with the text and has
    // the icon fourth. Most are strings, so a swap can compile unnoticed.
    const auto n = display::notice("\xEE\x80\x81", std::string("Retry"), "Not connected", std::string("connect:plc1"));
    EXPECT_EQ(n, (halvex::ConnectionNotice{"Not connected", "Retry", "connect:plc1", "\xEE\x80\x81", halvex::Tone::Muted}));
    const auto plain = display::notice("\xEE\x80\x81", std::nullopt, "Offline", std::nullopt);
    EXPECT_FALSE(plain.label);
    EXPECT_FALSE(plain.command);
}

TEST(ShortestDecimal, ReadsBackToTheSameDouble) {
    EXPECT_EQ(display::shortest_decimal(2.0), "2");
    EXPECT_EQ(display::shortest_decimal(0.1), "0.1");
    EXPECT_EQ(display::shortest_decimal(1e23), "100000000000000000000000");
    EXPECT_EQ(display::shortest_decimal(1.5e-7), "0.00000015");
    EXPECT_EQ(display::shortest_decimal(-12.25), "-12.25");
    // Covers the smallest and the largest positive double. The digits must be enough for strtod to
    // return the very same value, hence the exact comparison.
    for (double x : {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, 123456.789e10})
        EXPECT_EQ(std::strtod(display::shortest_decimal(x).c_str(), nullptr), x) << x;
}

}  // namespace
