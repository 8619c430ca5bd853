// The unit scan's form: which typed texts give a request, the first wrong field's message, and the
// worst-case estimate.
#include <mb_ui/scan/form.hpp>

#include <gtest/gtest.h>

namespace {

using mb_ui::scan::estimate_text;
using mb_ui::scan::latency_hint;
using mb_ui::scan::read_unit_form;

TEST(ScanForm, RefusesTheFirstWrongFieldWithItsMessage) {
    struct Case {
        const char *from, *to, *timeout, *message;
    };
    // Rows with two wrong fields fix the order of the checks: "248" with timeout "x" reports `to`,
    // and 10 to 9 with "x" reports the reversed range. The timeout is judged last. 99999999999
    // does not fit in 32 bits and must be refused, not wrapped into the valid range.
    const Case cases[] = {
        {"", "247", "50", "from must be a unit ID from 1 to 247"},
        {"0", "247", "50", "from must be a unit ID from 1 to 247"},
        {"-1", "247", "50", "from must be a unit ID from 1 to 247"},
        {"1x", "247", "50", "from must be a unit ID from 1 to 247"},
        {"++1", "247", "50", "from must be a unit ID from 1 to 247"},
        {"1", "248", "x", "to must be a unit ID from 1 to 247"},
        {"1", "   ", "50", "to must be a unit ID from 1 to 247"},
        {"10", "9", "x", "from is after to"},
        {"1", "247", "9", "timeout must be 10 to 5000 ms"},
        {"1", "247", "5001", "timeout must be 10 to 5000 ms"},
        {"1", "247", "99999999999", "timeout must be 10 to 5000 ms"},
        {"1", "247", "1 0", "timeout must be 10 to 5000 ms"},
    };
    for (const auto& c : cases) {
        const auto form = read_unit_form(c.from, c.to, c.timeout, true);
        // This has to be an ASSERT, because error() may be read only when the form holds no value.
        ASSERT_FALSE(form.has_value()) << c.from << "|" << c.to << "|" << c.timeout;
        EXPECT_EQ(form.error(), c.message) << c.from << "|" << c.to << "|" << c.timeout;
    }
}

TEST(ScanForm, AcceptsTrimmedAndSignedNumbersAtTheLimits) {
    // Spaces and tabs around a number and a single leading plus are accepted; "++1" and "1 0" are
    // refused above.
    const auto form = read_unit_form(" +1\t", "247 ", "+5000", false);
    ASSERT_TRUE(form.has_value()) << form.error();
    EXPECT_EQ(form->first, 1);
    EXPECT_EQ(form->last, 247);
    EXPECT_EQ(form->timeout_ms, 5000u);
    EXPECT_FALSE(form->exception_counts);
    // A range of one unit is valid, and 10 is the lowest timeout allowed.
    const auto one = read_unit_form("17", "17", "10", true);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->first, 17);
    EXPECT_TRUE(one->exception_counts);
}

TEST(ScanForm, EstimateIsTheWorstCaseTruncatedToTenths) {
    struct Case {
        const char *from, *to, *timeout, *text;
    };
    // The estimate is units times timeout, shown to the nearest tenth with halves going up: 247 ×
    // 50 = 12350 ms gives 12.4 s, 1049 ms gives 1.0 s and 1050 ms gives 1.1 s. A range that is one
    // unit wide counts as 1, since both ends are included.
    const Case cases[] = {
        {"1", "247", "50", "247 × 50 ms ≈ 12.4 s"},
        {"5", "5", "10", "1 × 10 ms ≈ 0.0 s"},
        {"1", "247", "5000", "247 × 5000 ms ≈ 1235.0 s"},
        {"1", "2", "1024", "2 × 1024 ms ≈ 2.0 s"},
        {"1", "1", "1049", "1 × 1049 ms ≈ 1.0 s"},
        {"1", "1", "1050", "1 × 1050 ms ≈ 1.1 s"},
    };
    for (const auto& c : cases) {
        const auto form = read_unit_form(c.from, c.to, c.timeout, true);
        ASSERT_TRUE(form.has_value()) << c.text;
        EXPECT_EQ(estimate_text(*form), c.text);
    }
}

TEST(ScanForm, LatencyHintAdvisesATimeoutAboveTheSlowestUnit) {
    // The values are microseconds, rounded to whole milliseconds before use. The advised floor is
    // the slowest plus 4, raised to a multiple of 5: 11 + 4 = 15.
    const std::uint32_t slow[] = {300, 4600, 11'400};  // 0 ms (ignored), 5 ms, 11 ms
    EXPECT_EQ(latency_hint(16, slow, 10),
              "Units here answer in 5–11 ms, 16 of them in the FTDI latency timer. A timeout under ~15 ms would "
              "miss them; 10 ms would miss them; use at least 15 ms.");
    // A missing timeout is treated as 0 ms, which is below the floor, so the advice to raise it
    // appears.
    EXPECT_EQ(latency_hint(16, slow, std::nullopt),
              "Units here answer in 5–11 ms, 16 of them in the FTDI latency timer. A timeout under ~15 ms would "
              "miss them; 0 ms would miss them; use at least 15 ms.");
    // A timeout equal to the floor is enough and changes the ending. A latency of 3 still gives
    // the hint, while 2 further down does not.
    EXPECT_EQ(latency_hint(3, slow, 15),
              "Units here answer in 5–11 ms, 3 of them in the FTDI latency timer. A timeout under ~15 ms would "
              "miss them; 15 ms is the floor that stays fast.");
    const std::uint32_t six[] = {6'000};  // 6 + 4 = 10 is already a multiple of 5
    EXPECT_EQ(latency_hint(16, six, 50),
              "Units here answer in 6–6 ms, 16 of them in the FTDI latency timer. A timeout under ~10 ms would "
              "miss them; 10 ms is the floor that stays fast.");
    EXPECT_EQ(latency_hint(2, slow, 10), std::nullopt);             // a fast adapter
    EXPECT_EQ(latency_hint(std::nullopt, slow, 10), std::nullopt);  // latency unknown
    // Both round to 0 ms and are ignored, which leaves no unit to base a hint on.
    const std::uint32_t quick[] = {100, 499};
    EXPECT_EQ(latency_hint(16, quick, 10), std::nullopt);
}

}  // namespace
