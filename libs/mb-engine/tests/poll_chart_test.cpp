// Chart values across poll cycles: a block whose words stand keeps its values, and a changed word
// shows in the next point, in a register of one block and in one spread over several.
#include "exchange_fixture.hpp"

#include <mb_engine/poll.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

using namespace mb_exchange_test;

TEST(PollCharts, ChangedWordsMakeNewPointsAndStandingBlocksKeepTheirs) {
    // u16 at 0, a u64 at 1..4 that no block of two words holds whole, u16 at 5.
    auto map = std::make_shared<mb_core::Map>(*holding_map(3, 0, 2));
    map->registers[1].type = mb_core::ValueType::U64;
    map->registers[2].address = 5;
    FakeDevice device;
    device.units[1] = {};
    for (int i = 0; i < 6; ++i) device.holding[i] = std::uint16_t(100 + i);
    Rig rig({}, device.responder());
    rig.conn.max_per_read = 2;
    rig.add_devices({1}, map);
    const auto& blocks = rig.conn.devices[0].blocks;
    ASSERT_GE(blocks.size(), 3u);
    const bool spread = std::any_of(blocks.begin(), blocks.end(), [&](const auto& b) {
        return std::any_of(b.placements.begin(), b.placements.end(),
                           [&](const auto& p) { return p.reg == 1 && &blocks[p.first_block] != &b; });
    });
    ASSERT_TRUE(spread) << "the u64 starts in an earlier block than the one that completes it";
    auto cycle = [&] {
        rig.run([&]() -> asio::awaitable<void> { co_await mb_engine::conn::poll_cycle(rig.conn, 0, mb_engine::purpose::poll); });
    };

    cycle();
    device.holding[0] = 7;  // the first block changes, the last stands
    cycle();
    device.holding[4] = 0;  // the spread register's lowest word
    device.holding[5] = 9;
    cycle();
    cycle();  // nothing changes

    const auto unit = rig.unit_model(0);
    using Points = std::deque<float>;
    EXPECT_EQ(unit.histories[0].values, (Points{100, 7, 7, 7}));
    auto u64 = [](std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
        return float(double((a << 48) | (b << 32) | (c << 16) | d));  // as the engine reads it
    };
    const float before = u64(101, 102, 103, 104), after = u64(101, 102, 103, 0);
    EXPECT_EQ(unit.histories[1].values, (Points{before, before, after, after}));
    EXPECT_EQ(unit.histories[2].values, (Points{105, 105, 9, 9}));
    ASSERT_TRUE(unit.readings[1]);
    EXPECT_EQ(unit.readings[1]->words, (std::vector<std::uint16_t>{101, 102, 103, 0}));
    ASSERT_TRUE(unit.readings[2]);
    EXPECT_EQ(unit.readings[2]->words, (std::vector<std::uint16_t>{9}));
}

}  // namespace
