/*
 * Checks that LineSettings reads and writes the short form of a serial line setup, such as 8E1 for
 * eight data bits, even parity and one stop bit. Parsing is run over accepted and refused texts
 * with a default rate of 9600, and an error has to hand back the text with outer white space
 * removed.
 */
#include <mb_core/line_settings.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::LineSettings;
using mb_core::Parity;

TEST(LineSettings, ParsesTheShortForm) {
    struct {
        const char* text;
        LineSettings line;
    } accepted[] = {
        {"8E1", {9600, 8, Parity::Even, 1}},
        {"8e1", {9600, 8, Parity::Even, 1}},
        {"  8N2\t", {9600, 8, Parity::None, 2}},
        {"7o1", {9600, 7, Parity::Odd, 1}},
        {"5N1", {9600, 5, Parity::None, 1}},
        // A leading baud number is checked, but the default stays the rate.
        {"19200 8E1", {9600, 8, Parity::Even, 1}},
        {"+19200 8E1", {9600, 8, Parity::Even, 1}},
        // Any Unicode white space separates: here a no-break space and an ideographic space.
        {"\u00A019200\u30008N1\u2003", {9600, 8, Parity::None, 1}},
    };
    for (const auto& a : accepted) {
        auto got = LineSettings::parse(9600, a.text);
        ASSERT_TRUE(got) << a.text;
        EXPECT_EQ(*got, a.line) << a.text;
    }
}

TEST(LineSettings, RefusesWithTheTrimmedText) {
    struct {
        const char* text;
        const char* kept;
    } refused[] = {
        {"9N1", "9N1"},       {"4N1", "4N1"},           {"8X1", "8X1"},
        {"8N3", "8N3"},       {" 8N1 x ", "8N1 x"},      {"19200 8E1 1", "19200 8E1 1"},
        {"0 8N1", "0 8N1"},   {"-9600 8N1", "-9600 8N1"}, {"4294967296 8N1", "4294967296 8N1"},
        {"+ 8N1", "+ 8N1"},   {"", ""},                  {"   ", ""},
        {"8N1\u00A0", nullptr},  // trimmed to 8N1, which parses
        {"8N", "8N"},         {"8N11", "8N11"},
    };
    for (const auto& r : refused) {
        auto got = LineSettings::parse(9600, r.text);
        // A null kept marks a text that must parse, so there is no error to compare.
        if (!r.kept) {
            EXPECT_TRUE(got) << r.text;
            continue;
        }
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error().text, r.kept);
    }
    // The largest 32-bit value is still a valid rate; 4294967296 in the table is one more and is
    // refused.
    EXPECT_TRUE(LineSettings::parse(9600, "4294967295 8N1"));
}

TEST(LineSettings, WritesTheShortForm) {
    // The rate is not part of the short form: 57600 leaves no trace in the text.
    EXPECT_EQ((LineSettings{57600, 8, Parity::None, 1}.fmt()), "8N1");
    EXPECT_EQ((LineSettings{9600, 7, Parity::Even, 2}.fmt()), "7E2");
    EXPECT_EQ((LineSettings{9600, 8, Parity::Odd, 1}.fmt()), "8O1");
}

}  // namespace
