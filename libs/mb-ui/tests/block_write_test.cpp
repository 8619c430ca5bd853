// Block writes: seeding from the write group, the example block, the clock, the three checks from
// the write planner and the send, then a frame of the page in the harness.
#include <mb_ui/writes/block_write.hpp>

#include <mb_core/examples.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::engine::Command;
namespace writes = mb_ui::writes;

// Every register built here is one word wide and writable, so a test that needs a wider or an
// ungrouped one changes just that field. With no group given, the register belongs to no write
// group.
Register holding(std::uint16_t address, std::string name, std::optional<std::string> group = std::nullopt) {
    Register r;
    r.address = address;
    r.name = std::move(name);
    r.kind = RegisterKind::Holding;
    r.type = ValueType::U16;
    r.writable = true;
    r.group = std::move(group);
    return r;
}

// The unit gets its own copy of the map. A test that edits a map has to build a new unit from the
// edited one, or the two disagree.
mb_engine::model::UnitModel unit_of(const mb_core::Map& map, std::uint8_t unit = 10) {
    return mb_engine::model::UnitModel::make("dev", "m.mbmap.json", true, unit, 1000, std::make_shared<const mb_core::Map>(map));
}

// Map order and address order differ on purpose: indices 0 to 5 are the clock at addresses 20 to
// 25, indices 6 to 8 the setpoints at 10 to 12. The tests reach registers and readings by index
// but state block starts by address.
mb_core::Map clock_map() {
    mb_core::Map m;
    const char* names[] = {"clock_day", "clock_month", "clock_year", "clock_hour", "clock_min", "clock_sec"};
    for (std::uint16_t i = 0; i < 6; ++i) m.registers.push_back(holding(static_cast<std::uint16_t>(20 + i), names[i], "clock"));
    m.registers.push_back(holding(10, "setpoint_a"));
    m.registers.push_back(holding(11, "setpoint_b"));
    m.registers.push_back(holding(12, "setpoint_c"));
    // The example block takes its title from this label on its first register: the test below
    // expects only "Setpoints" of it, followed by the register count.
    m.registers[6].label = "Setpoints of the room";
    return m;
}

TEST(BlockWrite, TheGroupSeedsTheFirstBlockAndTheClockFollowsTheComputer) {
    const auto map = clock_map();
    auto unit = unit_of(map);
    // Readings go by map index, so this is clock_month at address 21 and its 7 lands in the
    // block's second value. The five registers without a reading are seeded as "0".
    unit.readings[1] = mb_engine::model::Reading{{7}, 1};
    writes::BlockWriteState state;
    writes::create_blocks(state, map, unit);
    ASSERT_EQ(state.blocks.size(), 1u);
    const auto& block = state.blocks[0];
    EXPECT_EQ(block.title, "Controller clock");
    EXPECT_TRUE(block.clock);
    EXPECT_EQ(block.start, 20);
    EXPECT_EQ(block.unit, 10);
    EXPECT_EQ(block.values, (std::vector<std::string>{"0", "7", "0", "0", "0", "0"}));
    EXPECT_EQ(writes::expected_confirmation(state, map), "clock");
    for (const char* blank : {"", " "}) {
        auto unnamed = map;
        // Only registers that already have a group are changed, so the setpoints stay ungrouped. A
        // blank name gives the user nothing to type, and the word to confirm with becomes "write".
        for (auto& r : unnamed.registers)
            if (r.group) r.group = blank;
        writes::BlockWriteState unnamed_state;
        writes::create_blocks(unnamed_state, unnamed, unit_of(unnamed));
        EXPECT_EQ(writes::expected_confirmation(unnamed_state, unnamed), "write") << "group \"" << blank << "\"";
    }

    std::tm t{};
    t.tm_mday = 9;
    // tm_mon counts from 0, so 11 is December and must come out as "12".
    t.tm_mon = 11;
    // tm_year counts from 1900, so the field holds 126, while the register gets the two-digit year
    // "26".
    t.tm_year = 2026 - 1900;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 59;
    writes::fill_clock(state.blocks[0], map, t);
    EXPECT_EQ(state.blocks[0].values, (std::vector<std::string>{"9", "12", "26", "13", "5", "59"}));

    auto short_names = map;
    short_names.registers[0].name = "d";
    writes::BlockWriteState other;
    // This unit has no readings, so the value to be kept for the renamed day register is the
    // seeded "0", where the full name would have given "9".
    writes::create_blocks(other, short_names, unit_of(short_names));
    writes::fill_clock(other.blocks[0], short_names, t);
    EXPECT_EQ(other.blocks[0].values[0], "0") << "a name under three characters keeps its value";
}

TEST(BlockWrite, TheGroupsBlockCoversEveryWordOfItsRegisters) {
    using Reading = mb_engine::model::Reading;
    // Changing the type also changes how many words the register takes: two for F32, four for U64.
    // The addresses in the cases leave room for that.
    auto wide = [](Register r, ValueType::Tag type) {
        r.type = type;
        return r;
    };
    // One map per case. The expected values hold one entry per 16-bit word, from the lowest
    // address of the group to the last word of its highest register, whatever the map order.
    struct Case {
        const char* what;
        std::vector<Register> registers;
        std::vector<std::optional<Reading>> readings;  // by map index
        std::vector<std::string> values;
        std::string values_text;
    };
    const std::string passed = "every register writable and in range";
    // In the first case 0x4148 is 16712, so the float at 100 gives "16712" and "0" and the mode at
    // 102 follows. In the second the block starts at 200, the unread mode, and the uint64 fills
    // 201 to 204. In the third, address 101 is outside the group but inside the span, so its
    // current 9 is sent back unchanged. In the fourth, no register holds 101: the word is filled
    // with "0" and the check refuses the block.
    const Case cases[] = {
        {"a float32 and a uint16",
         {wide(holding(100, "setpoint", "sp"), ValueType::F32), holding(102, "mode", "sp")},
         {Reading{{0x4148, 0x0000}, 1}, Reading{{3}, 1}},
         {"16712", "0", "3"},
         passed},
        {"a uint16 before a uint64, in map order the other way round",
         {wide(holding(201, "total", "sp"), ValueType::U64), holding(200, "mode", "sp")},
         {Reading{{1, 2, 3, 4}, 1}, std::nullopt},
         {"0", "1", "2", "3", "4"},
         passed},
        {"a register outside the group between two of it keeps its word",
         {holding(100, "a", "sp"), holding(101, "spare"), holding(102, "b", "sp")},
         {Reading{{5}, 1}, Reading{{9}, 1}, Reading{{6}, 1}},
         {"5", "9", "6"},
         passed},
        {"an address outside the map between two of the group",
         {holding(100, "a", "sp"), holding(102, "b", "sp")},
         {Reading{{5}, 1}, Reading{{6}, 1}},
         {"5", "0", "6"},
         "address 101 is not in the map"},
    };
    for (const auto& c : cases) {
        mb_core::Map map;
        map.registers = c.registers;
        auto unit = unit_of(map);
        for (std::size_t i = 0; i < c.readings.size(); ++i) unit.readings[i] = c.readings[i];
        writes::BlockWriteState state;
        writes::create_blocks(state, map, unit);
        ASSERT_EQ(state.blocks.size(), 1u) << c.what;
        const auto& block = state.blocks[0];
        EXPECT_EQ(block.title, "sp") << c.what;
        EXPECT_EQ(block.values, c.values) << c.what;
        const auto checks = writes::check_blocks(state.blocks, map, false);
        EXPECT_EQ(checks[0].values_text, c.values_text) << c.what;
        // The range check only counts values, so it passes for the last case too, where the
        // address gap is reported under values.
        EXPECT_EQ(checks[0].range_text, fmt::format("{} values (1\u2013123)", c.values.size())) << c.what;
    }
}

TEST(BlockWrite, TheExampleBlockTakesThreeConsecutiveRegistersAtUnitZero) {
    const auto map = clock_map();
    const auto example = writes::example_block(map, unit_of(map));
    ASSERT_TRUE(example);
    EXPECT_EQ(example->title, "Setpoints (3 registers)");
    EXPECT_EQ(example->start, 10);
    EXPECT_EQ(example->unit, 0);

    // The setpoints now sit at 10, 12 and 14. No two of them are consecutive, so the example
    // shrinks to one register and the title turns singular.
    auto gaps = map;
    gaps.registers[7].address = 12;
    gaps.registers[8].address = 14;
    const auto single = writes::example_block(gaps, unit_of(gaps));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->title, "Setpoints (1 register)");
    EXPECT_EQ(single->values.size(), 1u);

    // Add twice adds one; remove then add adds it again.
    writes::BlockWriteState state;
    const auto unit = unit_of(map);
    writes::create_blocks(state, map, unit);
    std::vector<Command> commands;
    std::uint64_t seq = 0;
    // The false is the page's gate, which holds back a send but not changes to the list of blocks.
    writes::apply_block_actions(state, {.add_example = true}, map, unit, false, "c", commands, seq);
    writes::apply_block_actions(state, {.add_example = true}, map, unit, false, "c", commands, seq);
    // One block seeded from the write group plus one example.
    EXPECT_EQ(state.blocks.size(), 2u);
    writes::apply_block_actions(state, {.remove_example = true}, map, unit, false, "c", commands, seq);
    EXPECT_EQ(state.blocks.size(), 1u);
    writes::apply_block_actions(state, {.add_example = true}, map, unit, false, "c", commands, seq);
    EXPECT_EQ(state.blocks.size(), 2u);
}

TEST(BlockWrite, ChecksTellWhatThePlannerFound) {
    const auto map = clock_map();
    auto make = [](std::uint16_t start, std::vector<std::string> values, std::uint8_t unit, bool example = false) {
        writes::WriteBlock b;
        b.start = start;
        b.values = std::move(values);
        b.unit = unit;
        b.example = example;
        return b;
    };
    // Results come back in this order, and each block after the first breaks a rule: text that is
    // no number, unit 0, two of the clock's six registers, 124 values, addresses 65530 to 65539,
    // and unit 248.
    const std::vector<writes::WriteBlock> blocks{
        make(20, {"1", "2", "3", "4", "5", "6"}, 10),
        make(10, {"1", "abc", "3"}, 10),
        make(10, {"1", "2", "3"}, 0, true),
        make(20, {"1", "2"}, 10),
        make(10, std::vector<std::string>(124, "1"), 10),
        make(65530, std::vector<std::string>(10, "1"), 10),
        make(10, {"1"}, 248),
    };
    const auto checks = writes::check_blocks(blocks, map, false);
    EXPECT_TRUE(checks[0].ok());
    EXPECT_EQ(checks[0].unit_text, "unit 10 in 1\u2013247");
    EXPECT_EQ(checks[0].range_text, "6 values (1\u2013123)");
    EXPECT_EQ(checks[0].values_text, "every register writable and in range");
    EXPECT_FALSE(checks[1].values_ok);
    EXPECT_EQ(checks[1].values_text, "a value is not a number (0\u201365535, or -32768\u2013-1)");
    EXPECT_FALSE(checks[2].unit_ok);
    EXPECT_EQ(checks[2].unit_text, "unit 0 is broadcast: every device on the bus would take this write, and none replies");
    EXPECT_FALSE(checks[3].values_ok);
    EXPECT_EQ(checks[3].values_text, "group \"clock\" must be written together; the block covers only part of it");
    EXPECT_FALSE(checks[4].range_ok);
    EXPECT_EQ(checks[4].range_text, "124 values: one FC16 carries at most 123");
    EXPECT_TRUE(checks[5].range_ok) << "running past 65535 is filed under values";
    EXPECT_EQ(checks[5].values_text, "block runs past address 65535");
    EXPECT_EQ(checks[6].unit_text, "unit 248 is outside 1..=247");
    EXPECT_FALSE(writes::all_pass(checks));
    // A plain "all of" test is true for an empty list, so this case needs its own answer.
    EXPECT_FALSE(writes::all_pass({})) << "a page without blocks sends nothing";

    // Allowing broadcast never lets the example block through.
    const auto allowed = writes::check_blocks({make(10, {"1", "2", "3"}, 0, true)}, map, true);
    EXPECT_FALSE(allowed[0].unit_ok);
}

TEST(BlockWrite, SendQueuesOneBlockWriteWithTheNextId) {
    const auto map = clock_map();
    const auto unit = unit_of(map);
    writes::BlockWriteState state;
    writes::create_blocks(state, map, unit);
    // The texts cover decimal, hex and negative input. "0x1A" becomes 26, and "-1" is sent as the
    // two's complement word 0xFFFF.
    state.blocks[0].values = {"1", "12", "0x1A", "-1", "0", "0"};
    std::vector<Command> commands;
    // Starting at 41 shows that the counter is raised before use. The refused send must not use up
    // a number, or the accepted one would get 43 and not 42.
    std::uint64_t seq = 41;
    writes::apply_block_actions(state, {.send = true}, map, unit, false, "plant", commands, seq);
    EXPECT_TRUE(commands.empty()) << "nothing leaves past the page's gate";
    writes::apply_block_actions(state, {.send = true}, map, unit, true, "plant", commands, seq);
    ASSERT_EQ(commands.size(), 1u);
    const auto& sent = std::get<Command::BlockWrite>(commands[0].value);
    EXPECT_EQ(sent.request_id, 42u);
    EXPECT_EQ(sent.id, "plant");
    ASSERT_EQ(sent.blocks.size(), 1u);
    EXPECT_EQ(sent.blocks[0].values, (std::vector<std::uint16_t>{1, 12, 0x1A, 0xFFFF, 0, 0}));
    EXPECT_EQ(state.pending, 42u);
}

TEST(BlockWrite, OutcomesPerBlock) {
    using mb_engine::model::WriteEntry;
    using mb_engine::model::WriteResult;
    std::deque<WriteEntry> log;
    // The third field is the request id and the sixth the block's index within that request;
    // block_outcome looks entries up by these two.
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Written{1001}}, 5, 0, 20, 0, 10});
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Error{"exception 2: illegal data address"}}, 5, 0, 10, 1, 10});
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Error{"not sent: an earlier block failed"}}, 5, 0, 30, 2, 10});
    // Durations are rounded up to whole milliseconds: 1001 µs reads "2 ms", exactly 1000 reads "1
    // ms" and 0 stays "0 ms".
    EXPECT_EQ(writes::block_outcome(log, 5, 0).text, "2 ms");
    EXPECT_TRUE(writes::block_outcome(log, 5, 0).success);
    // The code is the number in the "exception 2" text. An error without such a number shows a
    // dash instead.
    EXPECT_EQ(writes::block_outcome(log, 5, 1).code, "2");
    EXPECT_EQ(writes::block_outcome(log, 5, 2).code, "\u2014");
    // Nothing is logged for request 6, which counts as still pending and not as failed.
    EXPECT_TRUE(writes::block_outcome(log, 6, 0).pending);
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Written{1000}}, 7, 0, 20, 0, 10});
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Written{0}}, 8, 0, 20, 0, 10});
    EXPECT_EQ(writes::block_outcome(log, 7, 0).text, "1 ms");
    EXPECT_EQ(writes::block_outcome(log, 8, 0).text, "0 ms");
}

TEST(BlockWritePage, AFrameShowsTheBlocksAndGatesTheWriteOnALivePlant) {
    const auto map = clock_map();
    mb_engine::model::ConnectionModel c;
    c.profile.id = "plant";
    c.profile.name = "North plant";
    // Being a live plant is what makes the page ask for the typed name before it enables the
    // write.
    c.profile.live_plant = true;
    c.units.push_back(unit_of(map));
    c.state = mb_engine::conn::ConnState{mb_engine::conn::ConnState::Connected{}};
    writes::BlockWriteState state;
    std::vector<Command> commands;
    std::uint64_t seq = 0;
    tessel_ui::testing::Harness h;
    const writes::BlockTarget target{c.profile, c.state, c.units[0], c.writes};
    auto frame = [&](tessel_ui::Ui& ui) { writes::block_write_frame(ui, state, target, commands, seq); };
    // The test never calls create_blocks itself: the page fills state.blocks while drawing, so
    // blocks[0] may be touched only after a frame has run.
    h.frame(frame);
    h.frame(frame);
    state.blocks[0].values = {"9", "12", "26", "13", "5", "59"};
    h.frame(frame);
    ASSERT_TRUE(h.item("Write 1 block"));
    EXPECT_EQ(h.item("Write 1 block")->sense, tessel_ui::Sense::Hover) << "the group's name is not typed yet";
    // Spaces around the typed name are ignored when it is compared with the group's name.
    state.confirmation = " clock ";
    h.frame(frame);
    EXPECT_EQ(h.item("Write 1 block")->sense, tessel_ui::Sense::Click);
    h.click(h.rect("Write 1 block").centre(), frame);
    ASSERT_EQ(commands.size(), 1u);
    // The counter began at 0, so the first request gets id 1. The page keeps it as pending from
    // here on, since no result is ever logged in this test.
    EXPECT_EQ(state.pending, 1u);

    h.frame(frame);  // the live-plant box is gone while the write is pending: the row moved up
    h.click(h.rect("Add block").centre(), frame);
    h.frame(frame);
    EXPECT_EQ(state.blocks.size(), 2u);
    ASSERT_TRUE(h.item("Write 2 blocks"));
    EXPECT_EQ(h.item("Write 2 blocks")->sense, tessel_ui::Sense::Hover) << "the example block at unit 0 is refused";
}

}  // namespace
