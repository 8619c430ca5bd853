/*
 * Checks the view texts for times given as milliseconds since 1970 and for bytes written as hex
 * pairs. Each test walks a table of cases; the clock test feeds the same time to three formatters
 * and prints it when one of them fails. A time outside the years 1601 to 9999 is expected to give
 * a dash from all three.
 */
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(ViewTexts, ClockTextsOverTheDateTimeRange) {
    constexpr std::int64_t first = -11'644'473'600'000;    // 1601-01-01 00:00:00.000
    constexpr std::int64_t last = 253'402'300'799'999;     // 9999-12-31 23:59:59.999
    struct Case {
        std::int64_t ms;
        const char* clock_ms;
        const char* clock;
        const char* date_time;
    };
    // A time before 1970 has to round down, not towards zero: -1 is the last millisecond of
    // 1969-12-31. Both ends of the range are tested, and one step beyond each. 2000 has a 29
    // February; 2100 is no leap year.
    const Case cases[] = {
        {0, "00:00:00.000", "00:00:00", "1970-01-01 00:00:00"},
        {1'709'283'907'042, "09:05:07.042", "09:05:07", "2024-03-01 09:05:07"},
        {-1, "23:59:59.999", "23:59:59", "1969-12-31 23:59:59"},
        {first, "00:00:00.000", "00:00:00", "1601-01-01 00:00:00"},
        {first - 1, "-", "-", "-"},
        {last, "23:59:59.999", "23:59:59", "9999-12-31 23:59:59"},
        {last + 1, "-", "-", "-"},
        {std::numeric_limits<std::int64_t>::max(), "-", "-", "-"},
        {std::numeric_limits<std::int64_t>::min(), "-", "-", "-"},
        {951'782'400'000, "00:00:00.000", "00:00:00", "2000-02-29 00:00:00"},
        {4'107'542'400'000, "00:00:00.000", "00:00:00", "2100-03-01 00:00:00"},
        {1'709'283'907'999, "09:05:07.999", "09:05:07", "2024-03-01 09:05:07"},  // truncated, not rounded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opc_ui::views::format_clock_ms(c.ms), c.clock_ms) << c.ms;
        EXPECT_EQ(opc_ui::views::format_clock(c.ms), c.clock) << c.ms;
        EXPECT_EQ(opc_ui::views::format_date_time(c.ms), c.date_time) << c.ms;
    }
}

TEST(ViewTexts, HexPairs) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""}, {{0x0a}, "0A"}, {{0x00, 0xff}, "00 FF"}, {{0x0a, 0x1b, 0xff}, "0A 1B FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::views::hex_pairs(c.bytes), c.text);
}

}  // namespace
