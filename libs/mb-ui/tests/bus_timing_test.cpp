// The Bus page's arithmetic: character size, wire time and the TX/wait/RX split of a transaction on
// the lines in common use, the inter-frame delay texts, the backoff and wait of a silent unit, and
// the timeline's window and bars.
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/timeline_model.hpp>
#include <mb_ui/bus/timing.hpp>

#include <gtest/gtest.h>

namespace {

namespace bus = mb_ui::bus;
using mb_core::LineSettings;
using mb_core::Parity;
using mb_engine::FrameOutcome;
using mb_engine::FrameRecord;

// Braces fill LineSettings by position: baud, data bits, parity, stop bits.
LineSettings line(std::uint32_t baud, std::uint8_t data, Parity parity, std::uint8_t stop) { return {baud, data, parity, stop}; }

// The byte values are filler, since the timing depends only on how many bytes went each way and on
// the two timestamps. The default outcome stands for a normally answered request.
FrameRecord record(std::size_t request, std::size_t reply, std::uint64_t start, std::uint64_t end, FrameOutcome outcome = {},
                   std::uint8_t unit = 1) {
    FrameRecord r;
    r.request.assign(request, 0x01);
    r.response.assign(reply, 0x02);
    r.start_us = start;
    r.end_us = end;
    r.outcome = std::move(outcome);
    r.unit = unit;
    return r;
}

// A character is one start bit, the data bits, a parity bit if there is one, and the stop bits, so
// 7E2 makes 1 + 7 + 1 + 2 = 11, the same as 8E1.
TEST(BusTiming, CharacterSizeAndWireTimeOfCommonLines) {
    struct Case {
        LineSettings line;
        std::uint32_t bits;
        std::uint64_t request_us;  // 8 bytes
        std::uint64_t reply_us;    // 25 bytes
    };
    // Wire times round up to whole microseconds: 8 bytes of 10 bits at 9600 Bd take 8333.3 µs and
    // give 8334. A baud of 0 is computed as 1 Bd, so 88 bits become 88 seconds instead of a
    // division by zero.
    const Case cases[] = {
        {line(9600, 8, Parity::None, 1), 10, 8334, 26042},   {line(9600, 8, Parity::Even, 1), 11, 9167, 28646},
        {line(9600, 7, Parity::Even, 2), 11, 9167, 28646},   {line(115200, 8, Parity::None, 1), 10, 695, 2171},
        {line(115200, 8, Parity::Even, 1), 11, 764, 2388},   {line(115200, 7, Parity::Odd, 2), 11, 764, 2388},
        {line(19200, 8, Parity::Even, 1), 11, 4584, 14323},  {line(0, 8, Parity::Even, 1), 11, 88'000'000, 275'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(bus::line_text(c.line));
        EXPECT_EQ(bus::bits_per_char(c.line), c.bits);
        EXPECT_EQ(bus::wire_time_us(8, c.line), c.request_us);
        EXPECT_EQ(bus::wire_time_us(25, c.line), c.reply_us);
    }
}

// TX is the request's wire time capped at the transaction's duration, RX is the reply's wire time
// capped at what TX left, and the wait is the remainder. For the first case 60000 - 8334 - 26042
// leaves 25624.
TEST(BusTiming, SplitTakesTxFirstThenRxAndLeavesTheRestAsWait) {
    using K = bus::SegmentKind;
    struct Case {
        const char* what;
        std::optional<LineSettings> line;
        FrameRecord entry;
        bus::Split split;
    };
    const auto n1 = line(9600, 8, Parity::None, 1);
    const auto e1_fast = line(115200, 8, Parity::Even, 1);
    const auto e2 = line(9600, 7, Parity::Even, 2);
    // The edge rows pin the caps: with 20000 µs in all, TX takes 8334 and RX gets only the
    // remaining 11666 of its 26042. A timeout has no RX even when 3 bytes arrived, and its middle
    // segment is marked as the timeout. Without line settings nothing can be split, so the whole
    // duration is wait.
    const Case cases[] = {
        {"answered 9600 8N1", n1, record(8, 25, 1000, 61000), {8334, 25624, 26042, K::Wait, K::Rx}},
        {"answered 115200 8E1", e1_fast, record(8, 7, 0, 2000), {764, 567, 669, K::Wait, K::Rx}},
        {"timeout 9600 7E2", e2, record(8, 0, 0, 1'000'000, {FrameOutcome::Timeout{}}), {9167, 990'833, 0, K::Timeout, K::Rx}},
        {"timeout keeps partial bytes out of RX", n1, record(8, 3, 0, 1'000'000, {FrameOutcome::Timeout{}}),
         {8334, 991'666, 0, K::Timeout, K::Rx}},
        {"shorter than the request", n1, record(8, 25, 0, 5000), {5000, 0, 0, K::Wait, K::Rx}},
        {"no room for a wait", n1, record(8, 25, 0, 20000), {8334, 0, 11666, K::Wait, K::Rx}},
        {"end before start", n1, record(8, 25, 5000, 4000), {0, 0, 0, K::Wait, K::Rx}},
        {"broadcast", e1_fast, record(8, 0, 0, 3000), {764, 2236, 0, K::Wait, K::Rx}},
        {"exception", e1_fast, record(8, 5, 0, 3000, {FrameOutcome::Exception{2}}), {764, 1758, 478, K::Wait, K::Exception}},
        {"crc", e1_fast, record(8, 7, 0, 3000, {FrameOutcome::CrcMismatch{1, 2}}), {764, 1567, 669, K::Wait, K::Crc}},
        {"malformed", e1_fast, record(8, 7, 0, 3000, {FrameOutcome::Malformed{"short"}}), {764, 1567, 669, K::Wait, K::Crc}},
        {"baud 0", line(0, 8, Parity::Even, 1), record(8, 25, 0, 50'000), {50'000, 0, 0, K::Wait, K::Rx}},
        {"no line", std::nullopt, record(8, 25, 0, 50'000), {0, 50'000, 0, K::Wait, K::Rx}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = bus::split_transaction(c.entry, c.line);
        EXPECT_EQ(s, c.split);
        // The subtraction is unsigned, so an end before the start must be taken as zero rather
        // than wrap to a huge duration. The three parts have to add up to this exactly, whatever
        // was capped.
        const std::uint64_t duration = c.entry.end_us > c.entry.start_us ? c.entry.end_us - c.entry.start_us : 0;
        EXPECT_EQ(s.tx + s.wait + s.rx, duration);
    }
}

// Up to and including 19200 Bd the delay is 3.5 characters, shown with three decimals; above that
// it is a fixed 1.75 ms with two. A configured delay replaces either value but keeps the decimals
// of its speed range.
TEST(BusTiming, InterFrameDelayTexts) {
    struct Case {
        LineSettings line;
        std::optional<std::uint32_t> configured;
        const char* value;
        const char* hint;
    };
    // The value counts 11 bits per character even on 8N1: 38.5 bits at 9600 Bd give 4.010 ms. The
    // hint for faster lines uses the line's own character size, so 8N1 at 38400 Bd reads 35 bits,
    // or 0.91 ms. A configured 0 is still a configured delay, distinct from none.
    const Case cases[] = {
        {line(9600, 8, Parity::None, 1), std::nullopt, "4.010 ms", "3.5 chars at 9600 Bd"},
        {line(19200, 8, Parity::Even, 1), std::nullopt, "2.005 ms", "3.5 chars at 19200 Bd"},
        {line(19201, 8, Parity::Even, 1), std::nullopt, "1.75 ms", "fixed above 19200 Bd (3.5 chars = 2.01 ms)"},
        {line(38400, 8, Parity::None, 1), std::nullopt, "1.75 ms", "fixed above 19200 Bd (3.5 chars = 0.91 ms)"},
        {line(115200, 8, Parity::Even, 1), std::nullopt, "1.75 ms", "fixed above 19200 Bd (3.5 chars = 0.33 ms)"},
        {line(9600, 7, Parity::Even, 2), std::nullopt, "4.010 ms", "3.5 chars at 9600 Bd"},
        {line(0, 8, Parity::Even, 1), std::nullopt, "38500.000 ms", "3.5 chars at 0 Bd"},
        {line(9600, 8, Parity::None, 1), 1500, "1.500 ms", "configured inter-frame delay"},
        {line(57600, 8, Parity::None, 1), 1500, "1.50 ms", "configured inter-frame delay"},
        {line(9600, 8, Parity::None, 1), 0, "0.000 ms", "configured inter-frame delay"},
        {line(115200, 8, Parity::None, 1), 0, "0.00 ms", "configured inter-frame delay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(bus::line_text(c.line));
        const auto [value, hint] = bus::inter_frame_delay(c.line, c.configured);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(hint, c.hint);
    }
}

// The gap between the newest timeout and the next try, less 0.25 s, is raised to the nearest of 1,
// 2, 4 or 8 seconds. Without a usable gap the run of missed replies decides, doubling from 1 s and
// stopping at 8 s.
TEST(BusUnitCards, BackoffFollowsTheTimeoutGapElseTheRunOfMissedReplies) {
    const std::uint64_t t0 = 50'000'000;
    // Three timeouts, the newest of which ended at t0.
    const bus::RecentTimeouts newest{3, t0};
    struct Case {
        std::optional<bus::RecentTimeouts> recent;
        std::uint64_t next_try;
        std::uint32_t run;
        std::uint32_t seconds;
    };
    // In the comments x is the gap less 0.25 s: 4.3 s gives 4.05, just past 4, so 8, while 4.25 s
    // gives exactly 4.00 and stays at 4. The run of 9 in the third row would mean 8 s, which shows
    // that the gap wins.
    const Case cases[] = {
        {newest, t0 + 4'300'000, 1, 8},  // x = 4.05
        {newest, t0 + 2'200'000, 1, 2},  // x = 1.95
        {newest, t0 + 1'250'000, 9, 1},  // x = 1.00
        {newest, t0 + 4'250'000, 1, 4},  // x = 4.00
        {newest, t0, 3, 4},              // not after the timeout: the run decides
        {std::nullopt, 0, 0, 1},         {std::nullopt, 0, 1, 1}, {std::nullopt, 0, 2, 2},
        {std::nullopt, 0, 3, 4},         {std::nullopt, 0, 7, 8}, {std::nullopt, 0, 10, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "next " << c.next_try << " run " << c.run);
        EXPECT_EQ(bus::backoff_seconds(c.recent, c.next_try, c.run), c.seconds);
    }
    // Part seconds round up, so 2.2 s reads as 3, and a time already past gives 0 instead of
    // wrapping.
    EXPECT_EQ(bus::seconds_until(t0 + 2'200'000, t0), 3u);
    EXPECT_EQ(bus::seconds_until(t0 + 2'000'000, t0), 2u);
    EXPECT_EQ(bus::seconds_until(t0 - 1, t0), 0u);
    // The arguments are the timeout count, the timeout in ms, the backoff and the seconds to the
    // next try. The cost is the product of the first two, with a thousands separator, and a count
    // of 1 takes the singular.
    EXPECT_EQ(bus::no_reply_body(3, 1000, 8, 3),
              "3 timeouts × 1000 ms cost the other devices 3,000 ms of bus time in the last minute; backing off 8 s, next try in 3 s.");
    EXPECT_EQ(bus::no_reply_body(1, 300, 1, 0),
              "1 timeout × 300 ms cost the other devices 300 ms of bus time in the last minute; backing off 1 s, next try in 0 s.");
}

// The unexpected value stands in for a register map, so these units have a status and an id but no
// registers.
mb_engine::model::UnitModel unit(std::uint8_t id, mb_engine::model::UnitStatus status, bool enabled = true) {
    auto u = mb_engine::model::UnitModel::make("unit " + std::to_string(id), "", enabled, id, 1000,
                                               std::unexpected(std::string("no map")));
    u.status = std::move(status);
    return u;
}

using Status = mb_engine::model::UnitStatus;

// The connection's count can be credited to a unit only while no other unit is silent. The 5 is
// used while unit 2 is alone, its own 4 once unit 3 falls silent too, and 4 again when unit 3 is
// gone but the connection's figure is 0.
TEST(BusUnitCards, TimeoutCountTakesTheConnectionFigureOnlyForALoneSilentUnit) {
    mb_engine::model::ConnectionModel c;
    c.units.push_back(unit(1, {Status::Answering{}}));
    c.units.push_back(unit(2, {Status::NotAnswering{4, 0}}));
    c.stats.timeout_count = 5;
    bus::TimeoutTable recent{{2, {4, 0}}};
    EXPECT_EQ(bus::card_timeouts(c, c.units[1], recent), 5u);
    c.units.push_back(unit(3, {Status::NotAnswering{1, 0}}));
    EXPECT_EQ(bus::card_timeouts(c, c.units[1], recent), 4u);
    EXPECT_EQ(bus::card_timeouts(c, c.units[2], recent), 0u) << "no entry counts 0";
    c.units.pop_back();
    c.stats.timeout_count = 0;
    EXPECT_EQ(bus::card_timeouts(c, c.units[1], recent), 4u);
}

// Only timeouts count, so the answered transaction of unit 2 adds nothing. Each entry holds the
// count and the end time of that unit's newest timeout, the time from which the backoff gap is
// measured.
TEST(BusUnitCards, RecentTimeoutsCountTheLastMinutePerUnit) {
    const std::uint64_t now = 200'000'000;
    std::deque<FrameRecord> frames;
    frames.push_back(record(8, 0, now - 70'000'000, now - 69'000'000, {FrameOutcome::Timeout{}}, 2));  // too old
    frames.push_back(record(8, 0, now - 59'500'000, now - 59'000'000, {FrameOutcome::Timeout{}}, 2));
    frames.push_back(record(8, 7, now - 30'000'000, now - 29'990'000, {}, 2));
    frames.push_back(record(8, 0, now - 5'000'000, now - 4'000'000, {FrameOutcome::Timeout{}}, 2));
    frames.push_back(record(8, 0, now - 3'000'000, now - 2'000'000, {FrameOutcome::Timeout{}}, 3));
    const auto table = bus::recent_timeouts(frames, now);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(2), (bus::RecentTimeouts{2, now - 4'000'000}));
    EXPECT_EQ(table.at(3), (bus::RecentTimeouts{1, now - 2'000'000}));
}

// The cycle runs from the newest transaction of unit 2, the first enabled unit, to the end of the
// log. A margin of 3% is added on both sides: 250 ms gives 7.5 ms, while 40 ms would give 1.2 ms
// and takes the 2 ms minimum.
TEST(BusTimeline, LastCycleWindowSpansTheNewestCycleWithAMargin) {
    const std::uint64_t t = 36'000'000'000;
    mb_engine::model::ConnectionModel c;
    c.units.push_back(unit(1, {Status::Disabled{}}, false));
    c.units.push_back(unit(2, {Status::Answering{}}));
    c.units.push_back(unit(3, {Status::Answering{}}));
    EXPECT_EQ(bus::timeline_window(c, true, t), (bus::TimelineWindow{t - 2'000'000, t, true})) << "an empty log";
    c.frames.push_back(record(8, 7, t + 100'000, t + 110'000, {}, 2));
    c.frames.push_back(record(8, 7, t + 300'000, t + 350'000, {}, 3));
    EXPECT_EQ(bus::timeline_window(c, true, t + 400'000), (bus::TimelineWindow{t + 100'000 - 7'500, t + 350'000 + 7'500, false}));
    // With the last-cycle flag off, the window is simply the 2 s up to now, the same window an
    // empty log falls back to.
    EXPECT_EQ(bus::timeline_window(c, false, t + 400'000), (bus::TimelineWindow{t - 1'600'000, t + 400'000, true}));
    c.frames.push_back(record(8, 7, t + 310'000, t + 350'000, {}, 2));
    EXPECT_EQ(bus::timeline_window(c, true, t), (bus::TimelineWindow{t + 310'000 - 2'000, t + 350'000 + 2'000, false}))
        << "a 40 ms cycle takes the 2 ms minimum margin";
    // With no enabled unit to mark the start of a cycle, its length comes from the measured cycle
    // time, here 0.4 ms raised to a minimum of 1 ms, counted back from the end of the log.
    for (auto& u : c.units) u = unit(u.unit, {Status::Disabled{}}, false);
    c.stats.cycle_ms = 0.4f;
    EXPECT_EQ(bus::timeline_window(c, true, t), (bus::TimelineWindow{t + 350'000 - 1'000 - 2'000, t + 350'000 + 2'000, false}));
}

// Lane 0 is the bus and lane n is the nth entry of c.units, whatever its unit id. Each bar's id is
// the transaction's index in c.frames.
TEST(BusTimeline, BarsGoToTheBusLaneAndTheirUnitsLane) {
    const std::uint64_t t = 100'000'000;
    mb_engine::model::ConnectionModel c;
    c.units.push_back(unit(1, {Status::Answering{}}));
    c.units.push_back(unit(2, {Status::Answering{}}));
    const bus::TimelineWindow window{t, t + 2'000'000, true};
    c.frames.push_back(record(8, 0, t - 11'000'000, t + 500'000, {FrameOutcome::Timeout{}}, 1));  // not looked at
    c.frames.push_back(record(8, 0, t - 9'000'000, t + 500'000, {FrameOutcome::Timeout{}}, 2));   // reaches into it
    c.frames.push_back(record(8, 7, t - 10'000, t - 5'000, {}, 1));                                // ended before
    c.frames.push_back(record(8, 7, t + 10'000, t + 20'000, {}, 9));                               // no such unit
    c.frames.push_back(record(8, 7, t + 30'000, t + 40'000, {}, 1));
    c.frames.push_back(record(8, 7, t + 2'100'000, t + 2'110'000, {}, 1));  // after the window
    std::vector<tessel_ui::widgets::timeline::Event> events;
    bus::timeline_events(c, line(115200, 8, Parity::Even, 1), window, events);
    std::vector<std::pair<std::uint64_t, std::size_t>> seen;  // (transaction, lane) per bar
    for (const auto& e : events) seen.emplace_back(e.id, e.lane);
    // Segments of zero length get no bar, so a timeout yields two bars per lane and an answered
    // transaction three. A transaction's bus bars come before its unit bars.
    const std::vector<std::pair<std::uint64_t, std::size_t>> expected{
        {1, 0}, {1, 0}, {1, 2}, {1, 2},                  // TX and timeout
        {3, 0}, {3, 0}, {3, 0},                          // only the bus lane
        {4, 0}, {4, 0}, {4, 0}, {4, 1}, {4, 1}, {4, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(events[1].style, tessel_ui::widgets::timeline::MarkStyle::HatchedBad);
    // Bars keep their real times and are not cut to the window: the timeout starts right after the
    // request's 764 µs, almost 9 s before the window opens.
    EXPECT_EQ(events[1].at, t - 9'000'000 + 764);
    EXPECT_EQ(events[1].mark.end, t + 500'000);
    const auto tip = bus::transaction_tooltip(c, 1, line(115200, 8, Parity::Even, 1), mb_core::Notation::ZeroBased);
    EXPECT_TRUE(tip.starts_with("unit 2 · timeout · 9500.0 ms (tx 0.76, wait 9499.2, rx 0.00)\n")) << tip;
}

}  // namespace
