// The poll cycle against a scripted device: readings, histories and latency figures, the unit
// status machine, back-off on an injected clock, retries, jobs between blocks; and the bus figures.
#include "exchange_fixture.hpp"

#include <mb_engine/chart_values.hpp>
#include <mb_engine/commands.hpp>
#include <mb_engine/poll.hpp>
#include <mb_engine/recorder.hpp>
#include <mb_engine/stats.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <sstream>

namespace {

using namespace mb_exchange_test;
using mb_engine::model::UnitStatus;
using mb_engine::stats::latency_figures;

// Two runs of holding registers far apart: two read blocks.
std::shared_ptr<mb_core::Map> two_runs(int n1, std::uint16_t first1, int n2, std::uint16_t first2) {
    // The map is copied first, so the pushes below change a map that belongs to this function
    // alone. The second run goes behind the first, and map indexes follow the argument order:
    // two_runs(10, 100, 3, 300) puts addresses 100..109 at indexes 0..9 and 300..302 at indexes
    // 10..12.
    auto map = std::make_shared<mb_core::Map>(*holding_map(n1, first1));
    const auto second = holding_map(n2, first2);
    for (const auto& r : second->registers) map->registers.push_back(r);
    return map;
}

// Runs one cycle directly, without the connection's loop, so a test decides when the next cycle
// begins, whatever next_due says. The device argument is an index into rig.conn.devices, not a
// unit number. The rig is held by reference while the coroutine is suspended, so it must outlive
// the cycle.
asio::awaitable<void> cycle(Rig& rig, std::size_t device = 0) {
    co_await mb_engine::conn::poll_cycle(rig.conn, device, mb_engine::purpose::poll);
}

// A clock the test moves by hand.
struct ManualClock {
    // Starts at the real time and then stands still until a test assigns to it. The function from
    // fn() reads it through this, so an assignment shows at the next call, and the object must
    // stay alive and in place while that function can be called.
    Clock::time_point now = Clock::now();
    std::function<Clock::time_point()> fn() {
        return [this] { return now; };
    }
};

// The percentile is a value taken from the ring, not an interpolation: its rank is 95 % of the
// count. An empty ring gives zeros and a ring of one gives that value twice. The same scratch
// vector goes into all the calls, so what an earlier call left in it must not reach a later
// result.
TEST(LatencyFigures, MeanAndNearestRankPercentile) {
    std::vector<std::uint32_t> scratch;
    auto ring_of = [](std::vector<std::uint32_t> v) { return std::deque<std::uint32_t>(v.begin(), v.end()); };
    EXPECT_EQ(latency_figures({}, scratch), (mb_engine::stats::LatencyFigures{0, 0}));
    EXPECT_EQ(latency_figures(ring_of({700}), scratch), (mb_engine::stats::LatencyFigures{700, 700}));
    std::vector<std::uint32_t> twenty, hundred;
    for (std::uint32_t i = 20; i >= 1; --i) twenty.push_back(i * 10);  // descending: the sort matters
    // 101 is prime, so the products of 37 give each value from 1 to 100 exactly once, in mixed
    // order. The expected sorted[94] is therefore 95.
    for (std::uint32_t i = 1; i <= 100; ++i) hundred.push_back((i * 37) % 101);
    EXPECT_EQ(latency_figures(ring_of(twenty), scratch).p95, 190u) << "the 19th smallest of 20";
    EXPECT_EQ(latency_figures(ring_of(twenty), scratch).mean, 105u);
    std::vector<std::uint32_t> sorted = hundred;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(latency_figures(ring_of(hundred), scratch).p95, sorted[94]) << "the 95th smallest of 100";
    EXPECT_EQ(latency_figures(ring_of({3, 4}), scratch).mean, 3u) << "integer division";
}

TEST(LatencyFigures, TheOrderKeptInStepGivesTheSortedFigures) {
    // Repeats, ties and a ring that wraps many times: after every push the kept order gives what
    // sorting the whole ring gives.
    mb_engine::stats::LatencyOrder order;
    std::deque<std::uint32_t> ring;
    std::vector<std::uint32_t> scratch;
    EXPECT_EQ(order.figures(), (mb_engine::stats::LatencyFigures{0, 0}));
    // With a cap of 100, the last 350 of the 450 pushes each drop the oldest value, so removal
    // from the kept order is tested as much as insertion. Every third value is 5000 or more, so
    // the percentile falls in that upper group while the mean draws on both.
    for (std::uint32_t i = 0; i < 450; ++i) {
        order.push(ring, (i * 7919u) % 263u + (i % 3 == 0 ? 5000u : 0u), 100);
        // The push itself appends to the ring and trims it to the cap; the order and the ring can
        // only stay in step if nothing else changes the ring between pushes.
        ASSERT_EQ(ring.size(), std::min<std::size_t>(i + 1, 100));
        ASSERT_EQ(order.figures(), latency_figures(ring, scratch)) << i;
    }
    ring.clear();  // emptied behind its back: taken in again
    // The order still holds a hundred old values here. Unless the push notices that the ring no
    // longer matches them, the mean and the percentile would come from values the ring has lost.
    order.push(ring, 42, 100);
    EXPECT_EQ(order.figures(), (mb_engine::stats::LatencyFigures{42, 42}));
}

TEST(ChartValues, DecodedAgainOnlyWhenTheWordsOrTheMapChange) {
    auto map = std::make_shared<mb_core::Map>(*holding_map(2));
    // An F32 takes two words, the high one first: 4049 0FDB is the float nearest to pi.
    map->registers[1].type = mb_core::ValueType{mb_core::ValueType::F32};
    map->registers[0].scale = mb_core::Scale::div(10);
    mb_engine::model::ChartValues values;
    const std::vector<std::uint16_t> one{125}, other{130};
    EXPECT_EQ(values.of(map, 0, one), 12.5f);
    EXPECT_EQ(values.of(map, 0, one), 12.5f) << "the kept value";
    EXPECT_EQ(values.of(map, 0, other), 13.0f) << "new words, a new value";
    const std::vector<std::uint16_t> pi{0x4049, 0x0fdb};
    EXPECT_EQ(values.of(map, 1, pi), 3.14159274f);
    // With the second word missing, the result is that of 4049 0000, which is exactly 3.140625.
    // The full words are asked for again afterwards to show that this shorter input did not stay
    // behind as the kept value.
    EXPECT_EQ(values.of(map, 1, std::vector<std::uint16_t>{0x4049}), 3.140625f) << "a short reply is decoded as it is";
    EXPECT_EQ(values.of(map, 1, pi), 3.14159274f);
    EXPECT_EQ(values.of(map, 2, one), std::nullopt) << "no such register";

    // Another map with the same words: register 0 is unscaled there, its value is not the kept one.
    auto plain = std::make_shared<mb_core::Map>(*holding_map(1));
    // The words are the ones register 0 was last decoded from, so a comparison of words alone
    // would return the kept 13.0. The map has to be part of what is compared.
    EXPECT_EQ(values.of(plain, 0, other), 130.0f);
}

TEST(BusFigures, OccupancySharesAndTimeouts) {
    mb_engine::stats::LinkStats st;
    // No exchange yet: the window is 10 s.
    mb_engine::stats::recompute(st, 20'000'000, 0, 0);
    EXPECT_EQ(st.figures.occupancy_pct, 0.0f);
    // The first exchange starts at 20 s: 1 s later the window is that 1 s.
    st.first_start_us = 20'000'000;
    // A sample holds its start and end in microseconds, the unit, and whether it timed out. These
    // two keep the line busy for 100 ms and 300 ms: 400 ms of a 1 s window is 40 %, and unit 1 has
    // 300 of the 400, which is 75 %. Shares are parts of the busy time, not of the window.
    mb_engine::stats::add_sample(st, {20'000'000, 20'100'000, 2, false});
    mb_engine::stats::add_sample(st, {20'200'000, 20'500'000, 1, true});
    mb_engine::stats::recompute(st, 21'000'000, 4010, 1041.7f);
    EXPECT_FLOAT_EQ(st.figures.occupancy_pct, 40.0f);
    ASSERT_EQ(st.figures.unit_shares.size(), 2u);
    EXPECT_EQ(st.figures.unit_shares[0].unit, 1);
    EXPECT_FLOAT_EQ(st.figures.unit_shares[0].busy_ms, 300.0f);
    EXPECT_FLOAT_EQ(st.figures.unit_shares[0].share_pct, 75.0f);
    EXPECT_FLOAT_EQ(st.figures.unit_shares[1].share_pct, 25.0f);
    EXPECT_EQ(st.figures.timeout_count, 1u);
    EXPECT_FLOAT_EQ(st.figures.timeout_ms, 300.0f);
    EXPECT_EQ(st.figures.inter_frame_us, 4010u);
    // 40 s later the window is the last 10 s: nothing on the line, the time-out still counted.
    mb_engine::stats::recompute(st, 61'000'000, 0, 0);
    // The window now runs from 51 s to 61 s and both samples ended by 20.5 s. The time-out count
    // does not follow this window; it lasts as long as the time-out is kept.
    EXPECT_EQ(st.figures.occupancy_pct, 0.0f);
    EXPECT_TRUE(st.figures.unit_shares.empty());
    EXPECT_EQ(st.figures.timeout_count, 1u);
    // A sample that started before the window counts with its part inside.
    mb_engine::stats::add_sample(st, {65'000'000, 73'000'000, 3, false});
    // The window is 70 s to 80 s, so of the sample's 8 s from 65 to 73 only the last 3 s count:
    // 3000 ms busy and 30 % occupancy.
    mb_engine::stats::recompute(st, 80'000'000, 0, 0);
    ASSERT_EQ(st.figures.unit_shares.size(), 1u);
    EXPECT_FLOAT_EQ(st.figures.unit_shares[0].busy_ms, 3000.0f);
    EXPECT_FLOAT_EQ(st.figures.occupancy_pct, 30.0f);
    // Samples that ended more than 60 s before the newest are dropped.
    mb_engine::stats::add_sample(st, {81'000'000, 81'000'100, 1, false});
    // The newest sample ends at 81.0001 s, which puts the limit at 21.0001 s. The samples that
    // ended at 20.1 s and 20.5 s fall before it; the one that ended at 73 s stays beside the new
    // one. The kept time-out goes by the same age.
    EXPECT_EQ(st.samples.size(), 2u) << "the two of 20 s are gone";
    EXPECT_TRUE(st.timeouts.empty());
}

// The argument counts time-outs in a row and starts at 1, hence want[t - 1]. The wait is 1 s
// doubled t - 1 times, and from the fourth time-out on it stays at 8 s.
TEST(UnitBackoff, DoublesUpToEightSeconds) {
    using std::chrono::seconds;
    const std::vector<Clock::duration> want{seconds(1), seconds(2), seconds(4), seconds(8), seconds(8), seconds(8)};
    for (std::uint32_t t = 1; t <= want.size(); ++t) EXPECT_EQ(mb_engine::conn::unit_backoff(t), want[t - 1]) << t;
}

// Two cycles over two blocks of 64 and 36 registers make four exchanges, and the reads, the
// latency ring and the frame log must all agree on that number. A chart history gains one point a
// cycle, also when the words have not changed.
TEST(PollCycle, ReadingsHistoriesAndLatency) {
    FakeDevice device;
    device.units[1] = {};
    for (int i = 0; i < 100; ++i) device.holding[i] = std::uint16_t(1000 + i);
    Rig rig({}, device.responder());
    rig.add_devices({1}, holding_map(100));
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });

    const auto unit = rig.unit_model(0);
    EXPECT_EQ(rig.conn.devices[0].blocks.size(), 2u) << "100 registers in blocks of at most 64";
    EXPECT_EQ(unit.reads, 4u);
    EXPECT_EQ(unit.status, (UnitStatus{UnitStatus::Answering{}}));
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(unit.readings[i]) << i;
        EXPECT_EQ(unit.readings[i]->words, (std::vector<std::uint16_t>{std::uint16_t(1000 + i)}));
    }
    EXPECT_EQ(unit.histories[7].values, (std::deque<float>{1007.0f, 1007.0f}));
    EXPECT_GT(unit.latency_last, 0u);
    // Latencies here are real times and differ from run to run, so the test only asks for a loose
    // relation between the two figures, not for exact values.
    EXPECT_GE(unit.latency_p95, unit.latency_avg / 2);
    EXPECT_EQ(rig.conn.devices[0].latency_ring.size(), 4u);
    EXPECT_EQ(rig.model().frames.size(), 4u);
    ASSERT_EQ(rig.conn.stats.unit_cycle_us.size(), 1u);
    EXPECT_GT(rig.model().stats.cycle_ms, 0.0f);
    EXPECT_GT(rig.model().stats.occupancy_pct, 0.0f);
}

TEST(PollCycle, EachAnsweredBlockNamesTheReadingsItWrote) {
    // Registers 0..2 and 100..101 in map order 0, 1, 2, 3, 4: two blocks; in the second cycle the
    // second block is answered with an exception and writes nothing.
    FakeDevice device;
    device.units[1] = {};
    for (int i = 0; i < 3; ++i) device.holding[i] = std::uint16_t(i);
    for (int i = 100; i < 102; ++i) device.holding[i] = std::uint16_t(i);
    Rig rig({}, device.responder());
    rig.add_devices({1}, two_runs(3, 0, 2, 100));
    ASSERT_EQ(rig.conn.devices[0].blocks.size(), 2u);
    // The position in the change log before the cycle. Asking for what was written since this mark
    // gives the indexes of that cycle alone.
    const auto start = rig.unit_model(0).changes.now();
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    std::vector<std::uint32_t> written;
    ASSERT_TRUE(rig.unit_model(0).changes.written_since(start, written));
    EXPECT_EQ(written, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rig.unit_model(0).changes.now().count, start.count + 2) << "one change per block";

    const auto after_first = rig.unit_model(0).changes.now();
    // Addresses from 100 up are now refused, which hits the second block and leaves the first one
    // answering.
    device.hole = [](std::uint16_t addr) { return addr >= 100; };
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    // Emptied so that the comparison below sees this cycle's indexes and none from the first.
    written.clear();
    ASSERT_TRUE(rig.unit_model(0).changes.written_since(after_first, written));
    EXPECT_EQ(written, (std::vector<std::uint32_t>{0, 1, 2})) << "an exception reply writes no reading";
}

// Every state the views can see holds an answered block's frame record together with the
// readings it brought, and the cycle's end with its last block: one publish per answered block.
TEST(PollCycle, AnAnsweredBlockReachesTheViewsInOnePublish) {
    FakeDevice device;
    device.units[1] = {};
    for (int i = 0; i < 3; ++i) device.holding[i] = std::uint16_t(10 + i);
    for (int i = 100; i < 102; ++i) device.holding[i] = std::uint16_t(i);
    Rig rig({}, device.responder());
    rig.add_devices({1}, two_runs(3, 0, 2, 100));
    ASSERT_EQ(rig.conn.devices[0].blocks.size(), 2u);
    // The version of the shared state goes up with each publish, so the difference between two
    // readings of it counts the states a view could have seen in between.
    auto version = [&] { return rig.conn.shared->read([](const auto& s) { return s.version; }); };
    const std::uint64_t before = version();
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    EXPECT_EQ(version(), before + 2) << "two answered blocks";

    const auto m = rig.model();
    EXPECT_EQ(m.frame_count, 2u);
    EXPECT_EQ(m.units[0].reads, 2u);
    ASSERT_TRUE(m.units[0].readings[4]);
    EXPECT_EQ(m.units[0].readings[4]->words, (std::vector<std::uint16_t>{101}));
    EXPECT_EQ(m.units[0].status, (UnitStatus{UnitStatus::Answering{}}));
    EXPECT_GT(m.stats.cycle_ms, 0.0f) << "the cycle's figures came with its last block";

    // A block answered with an exception is logged and reported on its own, and the cycle's end
    // follows it: the first block, then the exception's frame, its report and the end.
    device.hole = [](std::uint16_t addr) { return addr >= 100; };
    const std::uint64_t second = version();
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    // One publish for the first block and three for the refused one. The frame count below goes up
    // by just two, because the report and the cycle's end are not exchanges.
    EXPECT_EQ(version(), second + 4);
    EXPECT_EQ(rig.model().frame_count, 4u);
    EXPECT_EQ(rig.unit_model(0).status, (UnitStatus{UnitStatus::ExceptionReply{2}}));
}

// A reading must be put together from two replies without being cut at the block's edge.
TEST(PollCycle, ReadingsAreAsWideAsTheirRegisterAcrossBlocks) {
    // A uint16 at 0 and an ascii register of 250 characters (125 words) at 1: blocks 0..124 and
    // 125..125; the text's first 124 words come from the first block, its last from the second.
    auto map = std::make_shared<mb_core::Map>(*holding_map(1));
    mb_core::Register text;
    text.address = 1;
    text.name = "text";
    text.kind = mb_core::RegisterKind::Holding;
    text.type = mb_core::ValueType::ascii(250);
    map->registers.push_back(text);
    FakeDevice device;
    device.units[1] = {};
    // Every word differs from its neighbours, so a word that is lost, repeated or shifted at the
    // edge of the blocks shows in the first or last one checked below: address 1 holds 4101 and
    // address 125 holds 417D.
    for (int i = 0; i < 126; ++i) device.holding[i] = std::uint16_t(0x4100 + i);
    Rig rig({}, device.responder());
    // Set before add_devices, which lays out the blocks; a later change would not reach the blocks
    // already made.
    rig.conn.max_per_read = 125;
    rig.add_devices({1}, map);
    ASSERT_EQ(rig.conn.devices[0].blocks.size(), 2u);
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    const auto unit = rig.unit_model(0);
    ASSERT_TRUE(unit.readings[1]);
    ASSERT_EQ(unit.readings[1]->words.size(), 125u);
    EXPECT_EQ(unit.readings[1]->words.front(), 0x4101);
    EXPECT_EQ(unit.readings[1]->words.back(), 0x4100 + 125);
    EXPECT_TRUE(unit.histories[1].values.empty()) << "text has no chart";
}

TEST(PollCycle, AValueIsNotMadeOfTheNextRegistersWhileItsFirstBlockHasNotAnswered) {
    // A uint16 at 0, a uint32 at 1..2 and a uint16 at 3, read one register at a time: the uint32
    // starts in the block of address 1, which the device refuses, and ends in that of address 2.
    auto map = std::make_shared<mb_core::Map>(*holding_map(3, 0, 1));
    // The uint32 now covers addresses 1 and 2, so the third register moves up to 3 to keep the two
    // from overlapping.
    map->registers[1].type = mb_core::ValueType::U32;
    map->registers[2].address = 3;
    map->registers[2].name = "r3";
    FakeDevice device;
    device.units[1] = {};
    device.holding[0] = 0x0007;
    device.holding[1] = 0x0AAA;
    device.holding[2] = 0x1234;
    device.holding[3] = 0x5678;
    device.hole = [](std::uint16_t a) { return a == 1; };
    Rig rig({}, device.responder());
    rig.add_devices({1}, map);
    ASSERT_EQ(rig.conn.devices[0].blocks.size(), 4u);
    hvx_test::TempDir dir;
    auto started = mb_engine::recorder::start(rig.conn.id, dir.path(), mb_engine::shared::engine_now_us());
    ASSERT_TRUE(started) << started.error();
    {
        // The recorder belongs to the state shared with the connection, so it is put in place
        // under its own mutex, before the first cycle runs.
        std::lock_guard lock(rig.conn.shared->recorder_mutex);
        rig.conn.shared->recorder = std::move(*started);
    }

    // The second pass shows that the word of address 2, kept from the first cycle, does not
    // complete a value whose first word is still missing. The register at 3 must go on answering
    // beside it.
    for (int k = 1; k <= 2; ++k) {
        rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
        const auto unit = rig.unit_model(0);
        // The message reads through the reading, but gtest evaluates it only when the check fails,
        // and then the reading exists.
        EXPECT_FALSE(unit.readings[1]) << "cycle " << k << ": words " << std::hex << unit.readings[1]->words.front();
        EXPECT_TRUE(unit.histories[1].values.empty()) << "cycle " << k;
        ASSERT_TRUE(unit.readings[2]) << "cycle " << k;
        EXPECT_EQ(unit.readings[2]->words, (std::vector<std::uint16_t>{0x5678})) << "cycle " << k;
    }

    // Once address 1 answers, the uint32 is its own two words.
    device.hole = nullptr;
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    const auto unit = rig.unit_model(0);
    ASSERT_TRUE(unit.readings[1]);
    EXPECT_EQ(unit.readings[1]->words, (std::vector<std::uint16_t>{0x0AAA, 0x1234}));
    EXPECT_EQ(unit.histories[1].values, (std::deque<float>{float(0x0AAA1234)}));

    // The recording holds the uint32 of the third cycle alone, and the uint16 at 3 of all three.
    mb_engine::recorder::with_recorder(*rig.conn.shared, rig.conn.id, [](auto& r) { r.flush(); });
    std::vector<std::string> rows_of_r1;
    int rows_of_r3 = 0;
    // The folder is searched by the end of the file name, so the test does not depend on the rest
    // of the name or on other files the recorder may write there.
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
        if (!file.path().string().ends_with("-readings.csv")) continue;
        std::istringstream csv(hvx_test::read_text(file.path()));
        for (std::string line; std::getline(csv, line);) {
            // Cutting the row at the unit number drops the columns before it, which leaves text
            // that is the same on every run.
            if (line.find(",1,r1,") != std::string::npos) rows_of_r1.push_back(line.substr(line.find(",1,r1,")));
            if (line.find(",1,r3,5678,") != std::string::npos) ++rows_of_r3;
        }
    }
    // The row has the raw words in hex and then the decoded value: 0AAA 1234 is 2730 × 65536 +
    // 4660 = 178917940.
    EXPECT_EQ(rows_of_r1, (std::vector<std::string>{",1,r1,0AAA 1234,178917940,"}));
    EXPECT_EQ(rows_of_r3, 3);
}

TEST(PollCycle, TimeoutsBackOffOnTheInjectedClockAndACompleteCycleResets) {
    FakeDevice device;  // unit 1 silent
    Rig rig({}, device.responder());
    rig.conn.timeout_ms = 1;
    ManualClock clock;
    rig.conn.clock = clock.fn();
    rig.add_devices({1}, holding_map(3));
    const std::vector<std::chrono::seconds> backoffs{1s, 2s, 4s, 8s, 8s};
    for (std::size_t k = 0; k < backoffs.size(); ++k) {
        rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
        const auto& d = rig.conn.devices[0];
        // The clock stands still during the cycle, so the distance is exact. Only the 1 ms reply
        // time-out passes in real time; the 23 s of back-off are jumped over at the end of each
        // pass.
        EXPECT_EQ(d.next_due - clock.now, backoffs[k]) << k;
        const auto unit = rig.unit_model(0);
        const auto* status = std::get_if<UnitStatus::NotAnswering>(&unit.status.value);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->timeouts, k + 1);
        EXPECT_EQ(status->retry_at_us, mb_engine::shared::engine_time_us(d.next_due));
        EXPECT_EQ(unit.last_error, "no reply in 1 ms");
        EXPECT_EQ(unit.errors, k + 1);
        clock.now = d.next_due;
    }
    // The unit begins to answer, and the time-out is raised to leave the reply real time to
    // arrive. One complete cycle must clear the count of time-outs and the message and bring back
    // the normal interval, not a shortened back-off.
    device.units[1] = {};
    rig.conn.timeout_ms = 50;
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    const auto& d = rig.conn.devices[0];
    EXPECT_EQ(d.timeouts, 0u);
    EXPECT_EQ(d.next_due, clock.now + d.interval);
    const auto unit = rig.unit_model(0);
    EXPECT_EQ(unit.status, (UnitStatus{UnitStatus::Answering{}}));
    EXPECT_FALSE(unit.last_error);
}

TEST(PollCycle, RetriesRepeatTimeoutsButNeverExceptions) {
    FakeDevice device;
    Rig rig({}, device.responder());
    rig.conn.timeout_ms = 1;
    // Retries come on top of the first attempt, so a silent block costs 1 + 2 = 3 exchanges, each
    // with its own frame in the log.
    rig.conn.retries = 2;
    rig.add_devices({1}, holding_map(3));
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    EXPECT_EQ(rig.model().frames.size(), 3u) << "three exchanges before the back-off";
    // An exception is an answer, and the block is not asked again: the log grows from three frames
    // to four.
    device.units[1] = {FakeDevice::Mode::Exception, 4};
    rig.conn.timeout_ms = 100;  // the exception reply comes well inside it
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    EXPECT_EQ(rig.model().frames.size(), 4u);
}

TEST(PollCycle, AnExceptionBlockLeavesExceptionReplyAfterLaterAnswers) {
    FakeDevice device;
    device.units[1] = {};
    device.hole = [](std::uint16_t a) { return a >= 100 && a < 110; };
    // The refused block comes first and the answering one after it. In the opposite order the test
    // could not tell whether a later good reply wipes out the exception status.
    auto map = two_runs(10, 100, 3, 300);
    Rig rig({}, device.responder());
    rig.add_devices({1}, map);
    ASSERT_EQ(rig.conn.devices[0].blocks.size(), 2u);
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    const auto unit = rig.unit_model(0);
    EXPECT_EQ(unit.status, (UnitStatus{UnitStatus::ExceptionReply{2}}));
    EXPECT_EQ(unit.last_error, "Read HR 100..109 (10): exception 02 (Illegal data address)");
    EXPECT_EQ(unit.reads, 1u);
    EXPECT_EQ(unit.errors, 1u);
    // Index 10 is address 300, the first register of the second run: a refused block does not keep
    // the later ones from being read.
    EXPECT_TRUE(unit.readings[10]);
}

TEST(PollCycle, NonStandardExceptionCodes) {
    // Both codes have one digit, so the zero put before them in the expected text gives the
    // two-digit form of the message.
    for (std::uint8_t code : {7, 9}) {
        FakeDevice device;
        device.units[1] = {FakeDevice::Mode::Exception, code};
        Rig rig({}, device.responder());
        rig.add_devices({1}, holding_map(2));
        rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
        EXPECT_EQ(rig.unit_model(0).last_error,
                  "Read HR 0..1 (2): exception 0" + std::to_string(code) + " (Non-standard exception)");
    }
}

// A damaged reply still proves that the unit is there. It counts as an error for its block but not
// as a time-out, so no back-off follows. Both blocks fail here, and the message kept is that of
// the second, at 500.
TEST(PollCycle, ACycleOfOnlyDamagedRepliesEndsAnsweringWithTheLastMessage) {
    FakeDevice device;
    device.rtu = true;
    device.units[1] = {FakeDevice::Mode::BadCrc};
    mb_engine::transport::LinkParams line{mb_engine::transport::Framing::Rtu, false, 1750,
                                          mb_engine::LineSettings{115200, 8, mb_core::Parity::None, 1}};
    Rig rig(line, device.responder());
    rig.conn.timeout_ms = 100;  // quiet periods of 50 ms between blocks
    auto map = two_runs(2, 0, 2, 500);
    rig.add_devices({1}, map);
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    auto unit = rig.unit_model(0);
    EXPECT_EQ(unit.status, (UnitStatus{UnitStatus::Answering{}})) << "the unit replies, if damaged";
    EXPECT_EQ(unit.errors, 2u);
    ASSERT_TRUE(unit.last_error);
    EXPECT_TRUE(unit.last_error->starts_with("Read HR 500..501 (2): CRC mismatch (computed ")) << *unit.last_error;
    EXPECT_EQ(rig.conn.devices[0].timeouts, 0u) << "the cycle completed";

    // A cycle without failures clears the message.
    device.units[1] = {};
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    EXPECT_EQ(rig.unit_model(0).status, (UnitStatus{UnitStatus::Answering{}}));
    EXPECT_FALSE(rig.unit_model(0).last_error) << "a cycle without failures clears it";
}

TEST(PollCycle, QueuedWritesGoBetweenBlocksAndAScanStopsTheCycle) {
    FakeDevice device;
    device.units[1] = {};
    Rig rig({}, device.responder());
    // With readback off the write adds a single frame, and the function codes compared below are
    // those of the two blocks and the write.
    rig.conn.readback = false;
    auto map = two_runs(2, 0, 2, 500);
    rig.add_devices({1}, map);
    // The poll is queued ahead of the write on purpose: between blocks the cycle must pick out the
    // write behind it and leave the poll where it is, since polling a device in the middle of its
    // own cycle would make no sense.
    rig.conn.jobs.push_back({mb_engine::conn::Job::PollDevice{0}});
    rig.conn.jobs.push_back({mb_engine::conn::Job::RawWrite{1, 9, mb_core::pdu::Request{mb_core::pdu::Request::WriteSingleRegister{1, 5}}}});
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    std::vector<int> fcs;
    for (const auto& f : rig.model().frames) fcs.push_back(f.fc);
    EXPECT_EQ(fcs, (std::vector<int>{3, 6, 3}));
    ASSERT_EQ(rig.conn.jobs.size(), 1u) << "the queued poll stays for the loop";

    // A scan started between two blocks ends the cycle after the first.
    auto [tx, rx] = hvx_core::channel<mb_engine::engine::ConnCommand>();
    rig.conn.commands = std::move(rx);
    tx.send({mb_engine::engine::ConnCommand::StartScan{mb_engine::scanner::ScanSettings{mb_engine::scanner::UnitScan{}}}});
    // Taken after the complete first cycle. The stopped cycle must not move it, or the unit would
    // be put off without having been read in full.
    const auto due = rig.conn.devices[0].next_due;
    rig.run([&]() -> asio::awaitable<void> { co_await cycle(rig); });
    // Three frames from the first cycle and one block of this one: the waiting command is taken up
    // between the blocks and the second block is not sent.
    EXPECT_EQ(rig.model().frames.size(), 4u);
    EXPECT_TRUE(rig.conn.scan.running);
    EXPECT_EQ(rig.conn.devices[0].next_due, due) << "a stopped cycle leaves the schedule alone";
}

}  // namespace
