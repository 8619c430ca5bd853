/*
 * Runs a table of ages in milliseconds through `format_age` and compares the exact texts, naming
 * the edge that differs. The unit changes at 60'000 (minutes), 3'600'000 (hours with minutes) and
 * 172'800'000 (days).
 */
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct AgeCase {
    const char* edge;
    std::int64_t ms;
    const char* text;
};

// Each bound from both sides: the figures are truncated, never rounded.
const AgeCase age_cases[] = {
    {"zero", 0, "0 s"},
    {"under a second", 999, "0 s"},
    {"negative reads as no age", -5'000, "0 s"},
    {"most negative", std::numeric_limits<std::int64_t>::min(), "0 s"},
    {"last second figure", 59'999, "59 s"},
    {"first minute", 60'000, "1 min"},
    {"minutes truncate", 119'999, "1 min"},
    {"last minute figure", 3'599'999, "59 min"},
    {"first hour shows its minutes", 3'600'000, "1 h 0 min"},
    {"hours and minutes", 5'400'000 + 59'999, "1 h 30 min"},
    {"last hour figure", 172'799'999, "47 h 59 min"},
    {"first day count", 172'800'000, "2 days"},
    {"days truncate", 259'199'999, "2 days"},
    {"three days", 259'200'000, "3 days"},
    {"largest", std::numeric_limits<std::int64_t>::max(), "106751991167 days"},
};

// Hours run up to 47, so the day count starts at 2; 259'199'999 ms is one short of three days and
// still reads "2 days".
TEST(FormatAge, EveryBoundFromBothSides) {
    for (const AgeCase& c : age_cases) EXPECT_EQ(opc_ui::views::format_age(c.ms), c.text) << c.edge;
}

}  // namespace
