// Line timing, poll intervals, the link back-off and a device's read plan.
#include <mb_engine/conn.hpp>
#include <mb_engine/line_timing.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using mb_core::Parity;
using mb_engine::LineSettings;

// Without a configured gap, it is 38,500,000 / baud, rounded down: 3.5 characters of 11 bits, in
// microseconds. The 11 bits hold even for the 10-bit format used here. A configured gap is taken
// as it is.
TEST(LineTiming, InterFrameGap) {
    const struct {
        std::optional<std::uint32_t> configured;
        std::uint32_t baud;
        std::uint32_t gap;
    } cases[] = {
        {std::nullopt, 9600, 4010},   // 38,500,000 / 9,600 = 4,010.4
        {std::nullopt, 19200, 2005},
        {std::nullopt, 38400, 1750},  // fixed above 19,200
        {std::nullopt, 1200, 32083},  // 32,083.3
        {std::nullopt, 0, 38500000},  // 0 counts as 1
        {800, 9600, 800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mb_engine::engine::inter_frame_us(c.configured, LineSettings{c.baud, 8, Parity::None, 1}), c.gap) << c.baud;
}

// A character is a start bit, the data bits, a parity bit if used, and the stop bits. 8N1 has 10
// bits, so 10 / 9600 s is 1041.67 us; 8E1 has 11; 7O2 also has 11, at twice the speed.
TEST(LineTiming, CharacterTime) {
    EXPECT_NEAR(mb_engine::engine::char_time_us({9600, 8, Parity::None, 1}), 1041.67f, 0.01f);
    EXPECT_NEAR(mb_engine::engine::char_time_us({9600, 8, Parity::Even, 1}), 1145.83f, 0.01f);
    EXPECT_NEAR(mb_engine::engine::char_time_us({19200, 7, Parity::Odd, 2}), 572.92f, 0.01f);
}

// The floor keeps an interval of 0 from making a device due again at once, cycle after cycle.
TEST(PollInterval, NeverBelowTenMilliseconds) {
    const struct {
        std::uint32_t ms;
        std::chrono::milliseconds polled;
    } cases[] = {{0, 10ms}, {1, 10ms}, {5, 10ms}, {10, 10ms}, {11, 11ms}, {250, 250ms}};
    for (const auto& c : cases) EXPECT_EQ(mb_engine::conn::poll_interval(c.ms), c.polled) << c.ms;
}

// Attempts count from 1, and the wait is the unit times 2^(attempt - 1). The sixth would give 32
// units and is cut to 30.
TEST(Backoff, DoublesToThirtyUnits) {
    const std::uint32_t seconds[] = {1, 2, 4, 8, 16, 30, 30, 30};
    for (std::uint32_t a = 1; a <= 8; ++a) EXPECT_EQ(mb_engine::conn::backoff(a, 1000ms), std::chrono::seconds(seconds[a - 1]));
    // Doubling 999 times would overflow any integer type, so the cap has to hold for large attempt
    // counts too.
    EXPECT_EQ(mb_engine::conn::backoff(1000, 1000ms), 30s);
}

// Zero is raised to 1 so that a block always makes progress, and 125 is the most registers a
// single Modbus read may ask for.
TEST(BlockCap, SmallerOfBothWithinOneTo125) {
    EXPECT_EQ(mb_engine::conn::block_cap(0, 200), 1);
    EXPECT_EQ(mb_engine::conn::block_cap(60, 200), 60);
    EXPECT_EQ(mb_engine::conn::block_cap(200, 200), 125);
    EXPECT_EQ(mb_engine::conn::block_cap(64, 10), 10);
}

mb_core::Register reg(std::uint16_t address, mb_core::RegisterKind kind, mb_core::ValueType type) {
    mb_core::Register r;
    r.address = address;
    r.name = fmt::format("r{}", address);
    r.kind = kind;
    r.type = type;
    return r;
}

// The cap is the smaller of 200 and 64, so the 125 words split into 100..163 (64 words) and
// 164..224 (61 words). The value is complete only after the second read, which is why the first
// block carries no placement.
TEST(DevicePlan, WideRegisterSplitOverTwoBlocksIsPlacedInTheSecond) {
    auto map = std::make_shared<mb_core::Map>();
    map->max_per_read = 200;
    map->registers.push_back(reg(100, mb_core::RegisterKind::Holding, mb_core::ValueType::ascii(250)));  // 125 words
    mb_engine::conn::DevicePoll d;
    mb_engine::conn::DevicePoll::plan(d, map, 64);
    ASSERT_EQ(d.blocks.size(), 2u);
    EXPECT_EQ(d.blocks[0].block, (mb_core::ReadBlock{100, 64, mb_core::RegisterKind::Holding}));
    EXPECT_EQ(d.blocks[1].block, (mb_core::ReadBlock{164, 61, mb_core::RegisterKind::Holding}));
    EXPECT_TRUE(d.blocks[0].placements.empty());
    ASSERT_EQ(d.blocks[1].placements.size(), 1u);
    // The placement counts its 125 words from block 0, although it is kept with block 1.
    EXPECT_EQ(d.blocks[1].placements[0], (mb_engine::conn::Placement{0, 0, 0, 125}));
    EXPECT_EQ(d.blocks[1].request, (mb_core::pdu::Request{mb_core::pdu::Request::ReadHoldingRegisters{164, 61}}));
    EXPECT_EQ(d.block_words.size(), 2u);
}

// The map lists the tables out of order, and the blocks come out by function code 1 to 4. The F32
// takes two registers, hence the quantity 2 in the last request.
TEST(DevicePlan, TablesInReadFunctionOrderWithTheirRequests) {
    auto map = std::make_shared<mb_core::Map>();
    map->registers = {reg(0, mb_core::RegisterKind::Input, mb_core::ValueType::F32),
                      reg(5, mb_core::RegisterKind::Coil, mb_core::ValueType::Bool),
                      reg(2, mb_core::RegisterKind::Holding, mb_core::ValueType::U16),
                      reg(9, mb_core::RegisterKind::Discrete, mb_core::ValueType::Bool)};
    mb_engine::conn::DevicePoll d;
    mb_engine::conn::DevicePoll::plan(d, map, 64);
    using R = mb_core::pdu::Request;
    ASSERT_EQ(d.blocks.size(), 4u);
    EXPECT_EQ(d.blocks[0].request, (R{R::ReadCoils{5, 1}}));
    EXPECT_EQ(d.blocks[1].request, (R{R::ReadDiscreteInputs{9, 1}}));
    EXPECT_EQ(d.blocks[2].request, (R{R::ReadHoldingRegisters{2, 1}}));
    EXPECT_EQ(d.blocks[3].request, (R{R::ReadInputRegisters{0, 2}}));
    EXPECT_EQ(d.blocks[3].placements[0], (mb_engine::conn::Placement{0, 3, 0, 2}));

    // Planning reuses the same `d`, so the four blocks from before must be cleared, or a device
    // without a map would go on being read by its old plan.
    mb_engine::conn::DevicePoll::plan(d, nullptr, 64);  // a map that failed to load
    EXPECT_TRUE(d.blocks.empty());
    EXPECT_TRUE(d.block_words.empty());
}

}  // namespace
