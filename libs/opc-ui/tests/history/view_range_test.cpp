// The request the history view's row builds when a read starts: each range preset at a known
// clock, the custom range typed in UTC with its failures worded for the notice, processed reads cut
// to whole intervals, and the time and span texts the view prints.
#include <opc_ui/history/table.hpp>
#include <opc_ui/history/view.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace engine = opc_engine::engine;
using opc_ui::history::HistoryForm;
using opc_ui::history::build_request;
using opc_core::codec::text::ticks_of_unix_ms;

// All times in these cases are Unix milliseconds, so a clock time reads as a sum: range_oct13 + 10
// * range_hour + 20 * range_minute is 10:20 UTC on that day.
constexpr std::int64_t range_minute = 60'000;
constexpr std::int64_t range_hour = 60 * range_minute;
constexpr std::int64_t range_day = 24 * range_hour;
constexpr std::int64_t range_oct13 = 20'739 * range_day;  // 2026-10-13 00:00:00 UTC

// DateTime counts 100 ns ticks, 10'000 to the millisecond, from an epoch that lies unix_epoch_ms
// before 1970. Dividing before subtracting undoes ticks_of_unix_ms; a fraction of a millisecond is
// dropped.
std::int64_t unix_ms_of(opc_core::DateTime t) { return t.ticks / 10'000 - opc_core::codec::text::unix_epoch_ms; }

// The row's choices; the form itself holds a dialog handle and so is not copied.
struct Choices {
    // Mode and preset are raw numbers that form_for casts to the form's enums, so the order of
    // those enums matters here: mode 0 builds a raw read and 1 a processed one; presets 0 to 3 are
    // last hour, last 8 hours, today and custom.
    std::uint8_t mode = 0;
    std::uint8_t preset = 0;
    // An index into the interval choices, not a duration: 1 is 15 minutes and 2 is one hour in the
    // cases below.
    std::uint8_t interval = 0;
    const char* from = "";
    const char* to = "";
};

// The node text has blanks on both sides, so each request built from this form also shows that
// build_request trims it before parsing.
HistoryForm form_for(const Choices& choices) {
    HistoryForm f;
    f.node = "  ns=2;s=Tank.Level ";
    f.mode = static_cast<opc_ui::history::HistoryMode>(choices.mode);
    f.range_preset = static_cast<opc_ui::history::RangePreset>(choices.preset);
    f.interval = choices.interval;
    f.from_text = choices.from;
    f.to_text = choices.to;
    return f;
}

// The clock is part of the case and is handed to build_request, so the expected start and end do
// not depend on when the test runs.
struct RangeCase {
    const char* name;
    Choices choices;
    std::int64_t now;
    std::int64_t start;
    std::int64_t end;
};

// A processed preset has both ends cut down to an interval boundary: with one-hour intervals 09:20
// to 10:20 becomes 09:00 to 10:00, and with 15 minutes it becomes 09:15 to 10:15. Today at 00:30
// would be cut to 00:00 to 00:00, so the uncut range is kept. A custom range such as 08:10 to
// 09:50 is not cut.
TEST(HistoryViewRange, PresetsAndCustomRangesBecomeTheRequestedTimes) {
    // 10:20 lies on neither a whole hour nor a quarter, so a cut to either interval moves both
    // ends visibly.
    const std::int64_t at_1020 = range_oct13 + 10 * range_hour + 20 * range_minute;
    const std::vector<RangeCase> cases{
        {"last 1 h", {0, 0}, at_1020, at_1020 - range_hour, at_1020},
        {"last 8 h", {0, 1}, at_1020, at_1020 - 8 * range_hour, at_1020},
        {"today", {0, 2}, at_1020, range_oct13, at_1020},
        {"today at midnight is empty, not refused", {0, 2}, range_oct13, range_oct13, range_oct13},
        {"custom with an empty to is up to now", {0, 3, 0, "2026-10-13 08:00"}, at_1020, range_oct13 + 8 * range_hour, at_1020},
        {"custom with a to", {0, 3, 0, "2026-10-13 08:00", " 2026-10-13 09:15 "}, at_1020, range_oct13 + 8 * range_hour,
         range_oct13 + 9 * range_hour + 15 * range_minute},
        {"processed last hour cut to whole hours", {1, 0, 2}, at_1020, range_oct13 + 9 * range_hour, range_oct13 + 10 * range_hour},
        {"processed last hour on the hour", {1, 0, 2}, range_oct13 + 10 * range_hour, range_oct13 + 9 * range_hour, range_oct13 + 10 * range_hour},
        {"processed today kept when cutting leaves nothing", {1, 2, 2}, range_oct13 + 30 * range_minute, range_oct13, range_oct13 + 30 * range_minute},
        {"processed 15 min", {1, 0, 1}, at_1020, range_oct13 + 9 * range_hour + 15 * range_minute, range_oct13 + 10 * range_hour + 15 * range_minute},
        {"processed custom used as typed", {1, 3, 2, "2026-10-13 08:10", "2026-10-13 09:50"}, at_1020,
         range_oct13 + 8 * range_hour + 10 * range_minute, range_oct13 + 9 * range_hour + 50 * range_minute},
    };
    for (const RangeCase& c : cases) {
        const auto built = build_request(form_for(c.choices), {}, c.now);
        // ASSERT rather than EXPECT, because the lines below dereference the result; the first
        // case that fails to build ends the test.
        ASSERT_TRUE(built) << c.name << ": " << built.error();
        EXPECT_EQ(built->node_text, "ns=2;s=Tank.Level") << c.name;
        EXPECT_EQ(built->node, (opc_core::NodeId{2, std::string("Tank.Level")})) << c.name;
        // The generic lambda has to compile for every alternative of details, so each one needs a
        // start and an end. Which alternative was built is not checked here but in
        // RawAndProcessedDetails.
        std::visit(
            [&](const auto& d) {
                EXPECT_EQ(unix_ms_of(d.start), c.start) << c.name;
                EXPECT_EQ(unix_ms_of(d.end), c.end) << c.name;
            },
            built->details);
    }
}

TEST(HistoryViewRange, RawAndProcessedDetails) {
    const auto raw = build_request(form_for({}), {}, range_oct13);
    ASSERT_TRUE(raw);
    const auto& r = std::get<engine::RawDetails>(raw->details);
    EXPECT_EQ(r.max_values, 1000u);
    EXPECT_TRUE(r.return_bounds);

    // Processed, last 8 hours, interval index 1: the 15 minutes arrive in the request as 900'000
    // ms.
    HistoryForm count = form_for({1, 1, 1});
    // The aggregate is an index as well. Choice 4 has to lead to Count in the request and to node
    // id 2352 in the choice table, so reordering the choices breaks both checks.
    count.aggregate = 4;
    const auto processed = build_request(count, {}, range_oct13 + 10 * range_hour);
    ASSERT_TRUE(processed);
    const auto& p = std::get<engine::ProcessedDetails>(processed->details);
    EXPECT_EQ(p.interval_ms, 900'000.0);
    EXPECT_EQ(p.aggregate, engine::Aggregate::Count);
    EXPECT_EQ(opc_ui::history::aggregate_choice(4).node_id, 2352u);
}

struct ErrorCase {
    const char* name;
    const char* node;
    const char* from;
    const char* to;
    const char* error;
};

// The checks run in a fixed order, node, then from, then to, then their order in time, and only
// the first failure is reported: "ns=2;x" with "junk" complains about the node alone. Equal custom
// bounds are refused, although the today preset accepts an empty range at midnight.
TEST(HistoryViewRange, RequestsThatCannotBeBuiltSayWhy) {
    // With the clock at 10:00 an empty to means 10:00, which is why a from of 11:00 counts as
    // later than to.
    const std::int64_t now = range_oct13 + 10 * range_hour;
    const std::vector<ErrorCase> cases{
        {"no node", "  ", "2026-10-13 08:00", "", "Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level."},
        {"node before range", "ns=2;x", "junk", "", "\"ns=2;x\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag."},
        {"bad from", "i=2258", "13.10.2026", "", "\"from\" is not a UTC time. Write it as 2026-10-13 14:30 or 2026-10-13 14:30:00."},
        {"bad from before bad to", "i=2258", "x", "y", "\"from\" is not a UTC time. Write it as 2026-10-13 14:30 or 2026-10-13 14:30:00."},
        {"bad to", "i=2258", "2026-10-13 08:00", "soon", "\"to\" is not a UTC time. Write it as 2026-10-13 14:30 or 2026-10-13 14:30:00."},
        {"from later than now", "i=2258", "2026-10-13 11:00", "", "\"to\" must be later than \"from\"."},
        {"equal bounds", "i=2258", "2026-10-13 08:00", "2026-10-13 08:00:00", "\"to\" must be later than \"from\"."},
    };
    for (const ErrorCase& c : cases) {
        HistoryForm f = form_for({0, 3});
        f.node = c.node;
        f.from_text = c.from;
        f.to_text = c.to;
        const auto built = build_request(f, {}, now);
        ASSERT_FALSE(built) << c.name;
        EXPECT_EQ(built.error(), c.error) << c.name;
    }
}

// The conversion adds the epoch offset and then multiplies by 10'000, and either step can
// overflow. The largest input already overflows in the sum; max / 10'000 survives the sum but not
// the product.
TEST(HistoryViewRange, TicksSaturateAtBothEnds) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(ticks_of_unix_ms(0), opc_core::codec::text::unix_epoch_ms * 10'000);
    EXPECT_EQ(ticks_of_unix_ms(max), max) << "the sum saturates";
    EXPECT_EQ(ticks_of_unix_ms(max / 10'000), max) << "the product overflows upwards";
    EXPECT_EQ(ticks_of_unix_ms(min), min) << "the product overflows downwards";
}

struct TextCase {
    std::int64_t ms;
    const char* hour_minute;
    const char* date_time_ms;
};

// Times before 1970 have to round down, not towards zero: -1 ms is 23:59:59.999 of the day before.
// The last two inputs lie one millisecond outside the printable span, after the year 9999 and
// before 1601, and give a dash in both formats.
TEST(HistoryViewRange, TimeTexts) {
    const std::vector<TextCase> cases{
        {range_oct13 + 14 * range_hour + 30 * range_minute + 5'042, "14:30", "2026-10-13 14:30:05.042"},
        {0, "00:00", "1970-01-01 00:00:00.000"},
        {-1, "23:59", "1969-12-31 23:59:59.999"},
        {253'402'300'799'999, "23:59", "9999-12-31 23:59:59.999"},
        {253'402'300'800'000, "-", "-"},  // the year 10000
        {-11'644'473'600'001, "-", "-"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(opc_ui::views::format_hour_minute(c.ms), c.hour_minute) << c.ms;
        EXPECT_EQ(opc_ui::views::format_date_time_ms(c.ms), c.date_time_ms) << c.ms;
    }
}

// Seconds are used below 90 s, minutes with at most one decimal below an hour, then hours and
// whole minutes. The unit is chosen before rounding, so 89'999 ms is "90 s" while 90'000 ms is
// "1.5 min". 3'930'000 ms is 65.5 minutes and rounds to "1 h 6 min"; a negative span is shown as
// "0 s".
TEST(HistoryViewRange, SpanTexts) {
    const std::vector<std::pair<std::int64_t, const char*>> cases{
        {-5, "0 s"},           {42'000, "42 s"},          {89'999, "90 s"},        {90'000, "1.5 min"},
        {120'000, "2 min"},    {450'000, "7.5 min"},      {900'000, "15 min"},     {3'594'000, "59.9 min"},
        {3'600'000, "1 h"},    {3'930'000, "1 h 6 min"},  {7'500'000, "2 h 5 min"}, {10'800'000, "3 h"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(opc_ui::history::format_span(ms), text) << ms;
}

}  // namespace
