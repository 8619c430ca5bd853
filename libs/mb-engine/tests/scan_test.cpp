// The scanner against a scripted device: unit scans, address-range scans with merging, and the
// ends of a scan.
#include "exchange_fixture.hpp"

#include <mb_engine/scanner.hpp>

#include <mb_core/frame.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mb_exchange_test;
using mb_core::RegisterKind;
using mb_engine::scanner::RangeHit;
using mb_engine::scanner::ScanSettings;
using mb_engine::scanner::UnitFinding;

// Starts the scan and steps it until it ends; the probes' function codes and units.
std::vector<std::pair<int, int>> scan(Rig& rig, ScanSettings settings) {
    mb_engine::scanner::start(rig.conn, std::move(settings));
    rig.run([&]() -> asio::awaitable<void> {
        for (int guard = 0; rig.conn.scan.running && guard < 1000; ++guard) co_await mb_engine::scanner::step(rig.conn);
    });
    std::vector<std::pair<int, int>> probes;
    for (const auto& f : rig.model().frames) probes.emplace_back(f.fc, f.unit);
    return probes;
}

mb_engine::model::ScanState section(const Rig& rig) { return *rig.conn.shared->snapshot().scan; }

TEST(UnitScan, RecordsEveryProbedUnitWithItsReply) {
    FakeDevice device;
    device.units[2] = {};
    device.units[4] = {FakeDevice::Mode::Exception, 1};
    device.holding[0] = 1234;
    using Answer = decltype(UnitFinding::answer);
    const std::vector<std::pair<int, Answer>> want{{1, UnitFinding::NoReply{}},    {2, UnitFinding::Value{1234}},
                                                   {3, UnitFinding::NoReply{}},    {4, UnitFinding::Exception{1}},
                                                   {5, UnitFinding::NoReply{}}};
    // The switch only decides what the views count as present: the findings are the same.
    for (bool exception_counts : {false, true}) {
        SCOPED_TRACE(exception_counts);
        Rig rig({}, device.responder());
        const auto probes = scan(rig, ScanSettings{mb_engine::scanner::UnitScan{1, 5, exception_counts, 100}});
        EXPECT_EQ(probes, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}));
        const auto s = section(rig);
        EXPECT_FALSE(s.running);
        EXPECT_EQ(s.progress, 5u);
        EXPECT_EQ(s.total, 5u);
        EXPECT_EQ(std::get<mb_engine::scanner::UnitScan>(s.settings.value).exception_counts, exception_counts);
        std::vector<std::pair<int, Answer>> found;
        for (const auto& f : s.units) found.emplace_back(f.unit, f.answer);
        EXPECT_EQ(found, want) << "one finding per probed unit, in probing order";
        ASSERT_EQ(s.units.size(), want.size());
        EXPECT_GT(s.units[1].round_trip_us, 0u);
        EXPECT_GE(s.units[0].round_trip_us, 100'000u) << "a silent unit kept the probe waiting its timeout";
        for (const auto& f : rig.model().frames) EXPECT_EQ(f.purpose, mb_engine::purpose::scan_probe);
    }
}

TEST(UnitScan, ALastUnitBelowTheFirstProbesTheFirstOnce) {
    FakeDevice device;
    Rig rig({}, device.responder());
    EXPECT_EQ(scan(rig, ScanSettings{mb_engine::scanner::UnitScan{9, 3, false, 1}}),
              (std::vector<std::pair<int, int>>{{3, 9}}));
}

TEST(RangeScan, BlocksOfEveryTableAndMergedRanges) {
    FakeDevice device;
    device.units[1] = {};
    device.hole = [](std::uint16_t a) { return a >= 8 && a < 16; };  // holding and input 8..15 answer exception 2
    Rig rig({}, device.responder());
    const auto probes = scan(rig, ScanSettings{mb_engine::scanner::RangeScan{1, 20, 0}});
    std::vector<int> fcs;
    for (auto [fc, unit] : probes) fcs.push_back(fc);
    EXPECT_EQ(fcs, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    const auto frames = rig.model().frames;
    EXPECT_EQ(frames[2].request, mb_core::frame::build_mbap_frame(3, 1, mb_core::pdu::Request{mb_core::pdu::Request::ReadCoils{16, 4}}));
    const auto s = section(rig);
    EXPECT_EQ(s.total, 12u);
    const std::optional<std::uint8_t> none;
    EXPECT_EQ(s.ranges, (std::vector<RangeHit>{
                            {RegisterKind::Coil, none, 0, 19},
                            {RegisterKind::Discrete, none, 0, 19},
                            {RegisterKind::Holding, none, 0, 7},
                            {RegisterKind::Holding, 2, 8, 15},
                            {RegisterKind::Holding, none, 16, 19},
                            {RegisterKind::Input, none, 0, 7},
                            {RegisterKind::Input, 2, 8, 15},
                            {RegisterKind::Input, none, 16, 19},
                        }));
}

TEST(RangeScan, NoAddressesEndsAtTheFirstStep) {
    FakeDevice device;
    Rig rig({}, device.responder());
    EXPECT_TRUE(scan(rig, ScanSettings{mb_engine::scanner::RangeScan{1, 0, 0}}).empty());
    EXPECT_FALSE(section(rig).running);
}

TEST(Scan, ALostLinkEndsTheScan) {
    Rig rig({}, [](std::span<const std::uint8_t>) { return std::vector<Chunk>{{100us, {}, true}}; });
    EXPECT_TRUE(scan(rig, ScanSettings{mb_engine::scanner::UnitScan{1, 10, false, 100}}).empty());
    EXPECT_FALSE(rig.conn.scan.running);
    EXPECT_EQ(rig.conn.scan.progress, 1u);
    EXPECT_FALSE(section(rig).running);
}

TEST(Scan, AProbeLeavesTheSectionOfANewerScanAlone) {
    FakeDevice device;
    device.units[1] = {};
    Rig rig({}, device.responder());
    mb_engine::scanner::start(rig.conn, ScanSettings{mb_engine::scanner::UnitScan{1, 3, false, 100}});
    // Another connection's scan takes the section over before this one's stop reaches it.
    rig.conn.shared->publish([](mb_engine::shared::EngineState& s) {
        mb_engine::model::ScanState other;
        other.owner = "other";
        other.total = 5;
        other.running = true;
        s.scan = std::move(other);
    });
    rig.run([&]() -> asio::awaitable<void> { co_await mb_engine::scanner::step(rig.conn); });
    ASSERT_EQ(rig.model().frames.size(), 1u) << "the probe went out";
    const auto s = section(rig);
    EXPECT_EQ(s.owner, "other");
    EXPECT_EQ(s.progress, 0u);
    EXPECT_TRUE(s.units.empty()) << "unit 1 of this connection is no finding of the other's scan";
}

TEST(RangeMerge, OnlyContinuingRangesOfTheSameKindAndAnswerMerge) {
    std::vector<RangeHit> r;
    mb_engine::scanner::add_range(r, {RegisterKind::Holding, std::nullopt, 0, 7});
    mb_engine::scanner::add_range(r, {RegisterKind::Holding, std::nullopt, 8, 15});
    mb_engine::scanner::add_range(r, {RegisterKind::Holding, std::nullopt, 20, 27});  // a gap
    mb_engine::scanner::add_range(r, {RegisterKind::Input, std::nullopt, 28, 35});    // another table
    mb_engine::scanner::add_range(r, {RegisterKind::Input, 3, 36, 40});               // another answer
    mb_engine::scanner::add_range(r, {RegisterKind::Input, 3, 41, 41});
    EXPECT_EQ(r, (std::vector<RangeHit>{{RegisterKind::Holding, std::nullopt, 0, 15},
                                        {RegisterKind::Holding, std::nullopt, 20, 27},
                                        {RegisterKind::Input, std::nullopt, 28, 35},
                                        {RegisterKind::Input, 3, 36, 41}}));
}

}  // namespace
