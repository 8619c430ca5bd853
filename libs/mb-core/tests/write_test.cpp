/*
 * Checks how plan_writes turns blocks of words into either a list of issues or an FC16 request.
 * Most cases are rows of one table, each planned alone against the map from device_map by the
 * parameterized PlanWrites fixture. Separate tests take what a row cannot express: too many
 * values, a map without holding registers, several blocks in one call, error texts built by hand,
 * and the reply to a planned request. Issues are mostly compared as text and in order, so a change
 * of wording or order fails here.
 */
#include <mb_core/write.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_core::write::BlockInput;
using mb_core::write::WriteError;

// Scale, limits, group and kind keep the defaults of Register until the caller changes them.
Register holding(std::uint16_t address, std::string name, ValueType type, bool writable = true) {
    Register r;
    r.address = address;
    r.name = std::move(name);
    r.type = type;
    r.writable = writable;
    return r;
}

// One map with a register for every check.
std::vector<Register> device_map() {
    // The entries are not in address order (100, 200, 210, then 10), so the cases also cover a map
    // that is not sorted.
    std::vector<Register> m;
    m.push_back(holding(100, "energy", ValueType::F32));
    Register limit = holding(200, "limit", ValueType::U16);
    limit.scale = mb_core::Scale::mul(0.1);
    limit.max = 100;
    m.push_back(limit);
    Register fine = holding(210, "fine", ValueType::U16);
    fine.scale = mb_core::Scale::mul(0.1);
    fine.min = 0.25;  // finer than the register's one decimal
    m.push_back(fine);
    // Adjacent addresses in one group: a block of one word at 10 splits the group, a block of two
    // words covers it.
    Register a = holding(10, "a", ValueType::U16), b = holding(11, "b", ValueType::U16);
    a.group = b.group = "g";
    m.push_back(a);
    m.push_back(b);
    // Read-only at 300 directly before writable at 301, so a block over both must report the first
    // and stay silent about the second.
    m.push_back(holding(300, "ro", ValueType::U16, false));
    m.push_back(holding(301, "rw", ValueType::U16));
    // Nothing is mapped above this register, so ten words from 65530 run past the end and leave
    // 65531 to 65535 to be reported one by one.
    m.push_back(holding(65530, "top", ValueType::U16));
    Register ratio = holding(400, "ratio", ValueType::F32);
    ratio.min = 0;
    ratio.max = 50;
    m.push_back(ratio);
    Register gain = holding(410, "gain", ValueType::F32);
    gain.min = 0.7;  // neither limit is a float32: 0.7f is a little below, 12.3f a little above
    gain.max = 12.3;
    m.push_back(gain);
    m.push_back(holding(500, "serial", ValueType::ascii(4)));
    Register input = holding(10, "shadow", ValueType::U16);
    input.kind = RegisterKind::Input;  // other tables never cover a holding address
    m.push_back(input);
    return m;
}

// Keeps the order of the issues, so comparing the result checks their number and sequence as well
// as their wording.
std::vector<std::string> texts(const mb_core::write::BlockPlan& plan) {
    std::vector<std::string> out;
    for (const auto& issue : plan.issues) out.push_back(issue.fmt());
    return out;
}

const char* const broadcast = "unit 0 is broadcast: every device on the line would apply it, and none answers";

// One row of the table: a single block, whether unit 0 is accepted, and the exact issue texts in
// the order they must appear.
struct PlanCase {
    const char* name;
    BlockInput block;
    bool allow_broadcast;
    std::vector<std::string> issues;  // empty: the block passes and gets its FC16 request
};

// g++ 12 at -O3 takes the destruction of this table's word vectors for a use after free (or, as a
// static array, for a read of uninitialized memory); neither happens.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
std::vector<PlanCase> plan_cases() {
    // A block reads as start address, words, unit. Floats are given high word first: 0x4148,
    // 0x0000 is 0x41480000, which is 12.5. Scaled registers are checked by engineering value: raw
    // 1000 x 0.1 meets the limit of 100, while raw 2 x 0.1 is 0.2 and falls below 0.25.
    return {
        {"float_wholly_inside", {100, {0x4148, 0x0000}, 1}, false, {}},
        {"broadcast_refused", {100, {0x4148, 0x0000}, 0}, false, {broadcast}},
        {"broadcast_allowed", {100, {0x4148, 0x0000}, 0}, true, {}},
        {"unit_248", {100, {0x4148, 0x0000}, 248}, false, {"unit 248 is outside 1..=247"}},
        {"no_values_stops_after_the_unit", {100, {}, 0}, false, {broadcast, "no values"}},
        {"float_partly_inside_is_covered", {101, {0}, 1}, false, {"energy is only partly inside the block"}},
        {"gap_not_in_map", {99, {0, 0x4148, 0}, 1}, false, {"address 99 is not in the map"}},
        {"past_end_checks_only_real_addresses", {65530, std::vector<std::uint16_t>(10, 0), 1}, false,
         {"block runs past address 65535", "address 65531 is not in the map", "address 65532 is not in the map",
          "address 65533 is not in the map", "address 65534 is not in the map", "address 65535 is not in the map"}},
        {"limit_met_exactly", {200, {1000}, 1}, false, {}},
        // 1001 x 0.1 is 100.10000000000001 in binary floating point: the issue shows the value with the
        // register's one decimal, as its values are shown, and the limits as the map holds them.
        {"limit_exceeded", {200, {1001}, 1}, false, {"limit: 100.1 is outside -inf..=100"}},
        {"limit_finer_than_the_decimals", {210, {2}, 1}, false, {"fine: 0.2 is outside 0.25..=inf"}},
        {"nan_is_out_of_limits", {400, {0x7FC0, 0x0000}, 1}, false, {"ratio: NaN is outside 0..=50"}},
        {"below_min", {400, {0xBF80, 0x0000}, 1}, false, {"ratio: -1 is outside 0..=50"}},
        {"float_keeps_its_own_digits", {400, {0x4248, 0x6666}, 1}, false, {"ratio: 50.1 is outside 0..=50"}},
        {"float_limits_are_writable", {410, {0x4144, 0xCCCD}, 1}, false, {}},
        {"float_min_is_writable", {410, {0x3F33, 0x3333}, 1}, false, {}},
        {"float_past_its_limit", {410, {0x4144, 0xF5C3}, 1}, false, {"gain: 12.31 is outside 0.7..=12.3"}},
        {"text_has_no_limits", {500, {0x4142, 0x4344}, 1}, false, {}},
        {"group_split", {10, {1}, 1}, false, {"group \"g\" must be written together; the block covers only part of it"}},
        {"group_whole", {10, {1, 2}, 1}, false, {}},
        {"read_only_inside", {300, {1, 2}, 1}, false, {"ro is not writable"}},
        {"every_issue_of_a_block", {299, {1, 2, 3}, 0}, false,
         {broadcast, "address 299 is not in the map", "ro is not writable"}},
    };
}
#pragma GCC diagnostic pop

// The table's suite is registered as Write/PlanWrites, so the plain tests named PlanWrites below
// form a suite of their own and do not mix with this fixture.
class PlanWrites : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanWrites, IssuesOrRequest) {
    const auto& c = GetParam();
    const auto map = device_map();
    const auto plans = mb_core::write::plan_writes(std::span(&c.block, 1), map, c.allow_broadcast);
    // Must stop the test on failure, because plans[0] is read next.
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(texts(plans[0]), c.issues);
    if (c.issues.empty()) {
        ASSERT_TRUE(plans[0].request);
        // The request must carry the block's start and words unchanged. The unit is not part of
        // this comparison.
        EXPECT_EQ(*plans[0].request, (mb_core::pdu::Request{
                                         mb_core::pdu::Request::WriteMultipleRegisters{c.block.start, c.block.values}}));
    } else {
        // A single issue is enough to withhold the request.
        EXPECT_FALSE(plans[0].request);
    }
}

// The row's name becomes the end of the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Write, PlanWrites, testing::ValuesIn(plan_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlanWrites, TooManyValuesStillChecksCoverage) {
    const auto map = device_map();
    // One value more than the 123 allowed, covering addresses 0 to 123.
    const BlockInput block{0, std::vector<std::uint16_t>(124, 0), 1};
    const auto plan = mb_core::write::plan_writes(std::span(&block, 1), map, false).at(0);
    ASSERT_FALSE(plan.issues.empty());
    EXPECT_EQ(plan.issues[0], (WriteError{WriteError::TooMany{124}}));
    EXPECT_EQ(plan.issues[0].fmt(), "124 values: one FC16 carries at most 123");
    // The count is reported first and coverage follows from the lowest address, so too many values
    // do not end the checks the way an empty block does.
    EXPECT_EQ(plan.issues[1], (WriteError{WriteError::NotInMap{0}}));
    EXPECT_EQ(plan.issues[0].kind(), 3u);
    // Of 0..123 only a and b (10, 11) and energy (100, 101) are in the map.
    std::size_t not_in_map = 0;
    for (const auto& i : plan.issues) not_in_map += std::holds_alternative<WriteError::NotInMap>(i.value);
    // 124 addresses less 10, 11, 100 and 101.
    EXPECT_EQ(not_in_map, 120u);
    EXPECT_FALSE(plan.request);
}

// Both addresses of the block exist in the map, but only as a coil and an input register, so
// neither counts as covered.
TEST(PlanWrites, MapWithoutHoldingRegisters) {
    Register coil = holding(0, "valve", ValueType::Bool);
    coil.kind = RegisterKind::Coil;
    Register input = holding(1, "flow", ValueType::U16);
    input.kind = RegisterKind::Input;
    const std::vector<Register> map{coil, input};
    const BlockInput block{0, {1, 2}, 1};
    const auto plan = mb_core::write::plan_writes(std::span(&block, 1), map, false).at(0);
    EXPECT_EQ(texts(plan), (std::vector<std::string>{"address 0 is not in the map", "address 1 is not in the map"}));
}

TEST(PlanWrites, BlocksArePlannedOnTheirOwnInInputOrder) {
    const auto map = device_map();
    // The first two blocks touch at 300 and 301, yet the read-only issue of the first must not
    // reach the second. The third covers half of group g and gets one issue.
    const std::vector<BlockInput> blocks{{300, {1}, 1}, {301, {2}, 1}, {10, {1}, 1}};
    const auto plans = mb_core::write::plan_writes(blocks, map, false);
    ASSERT_EQ(plans.size(), 3u);
    // The index ties a plan to the position of its block in the input.
    for (std::size_t i = 0; i < plans.size(); ++i) EXPECT_EQ(plans[i].index, i);
    EXPECT_EQ(texts(plans[0]), std::vector<std::string>{"ro is not writable"});
    EXPECT_TRUE(plans[1].issues.empty());
    EXPECT_TRUE(plans[1].request);
    EXPECT_EQ(plans[2].issues.size(), 1u);
    EXPECT_TRUE(mb_core::write::plan_writes({}, map, false).empty());
}

TEST(WriteError, TextsOfTheKindsPlanningDoesNotProduce) {
    EXPECT_EQ((WriteError{WriteError::Invalid{"setpoint", "value is not a finite number"}}).fmt(),
              "setpoint: value is not a finite number");
    // An infinite limit is printed as inf, as in the table's rows for registers with one limit.
    EXPECT_EQ((WriteError{WriteError::OutOfLimits{7, -5, std::numeric_limits<double>::infinity(), "x", {}}}).fmt(),
              "x: 7 is outside -5..=inf");
}

// After the write the reply must echo what was sent: the planned request's own reply passes, a
// reply naming another count does not.
TEST(PlanWrites, TheReplyMustEchoThePlannedRequest) {
    const auto map = device_map();
    const BlockInput block{100, {0x4148, 0x0000}, 1};
    // Copied out by value, because the plans are a temporary that is gone after this statement.
    const auto request = *mb_core::write::plan_writes(std::span(&block, 1), map, false).at(0).request;
    // Function 0x10, start 0x0064 (100) and count 2, matching the two words sent.
    EXPECT_TRUE(mb_core::pdu::parse_response(request, hvx_test::bytes("10 00 64 00 02")));
    const auto refused = mb_core::pdu::parse_response(request, hvx_test::bytes("10 00 64 00 01"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "reply does not echo the request");
}

}  // namespace
