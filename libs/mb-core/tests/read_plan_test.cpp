#include <mb_core/map.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::Map;
using mb_core::ReadBlock;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using Blocks = std::vector<ReadBlock>;

Register at(std::uint16_t address, ValueType type = ValueType::U16, RegisterKind kind = RegisterKind::Holding) {
    Register r;
    r.address = address;
    r.type = type;
    r.kind = kind;
    r.name = "r" + std::to_string(address);
    return r;
}

Map map_of(std::vector<Register> regs, std::uint16_t max_per_read = 64) {
    Map m;
    m.max_per_read = max_per_read;
    m.registers = std::move(regs);
    return m;
}

ReadBlock hr(std::uint16_t start, std::uint16_t count) { return {start, count, RegisterKind::Holding}; }

struct PlanCase {
    const char* name;
    Map map;
    Blocks blocks;  // of the holding table
};

const PlanCase plan_cases[] = {
    {"empty_map", map_of({}), {}},
    {"gap_of_eight_bridged", map_of({at(0), at(9)}), {hr(0, 10)}},
    {"gap_of_nine_splits", map_of({at(0), at(10)}), {hr(0, 1), hr(10, 1)}},
    {"joined_span_at_the_cap", map_of({at(0), at(8, ValueType::F32)}, 10), {hr(0, 10)}},
    {"joined_span_past_the_cap", map_of({at(0), at(9, ValueType::F32)}, 10), {hr(0, 1), hr(9, 2)}},
    {"cap_zero_reads_one_word_at_a_time", map_of({at(100, ValueType::F32)}, 0), {hr(100, 1), hr(101, 1)}},
    {"cap_above_125_is_125", map_of({at(0, ValueType::ascii(255))}, 500), {hr(0, 125), hr(125, 3)}},
    {"wide_ascii_in_pieces", map_of({at(0, ValueType::ascii(250))}), {hr(0, 64), hr(64, 61)}},
    {"float64_at_the_top_is_cut_short", map_of({at(65534, ValueType::F64)}), {hr(65534, 2)}},
    {"float32_at_the_last_address", map_of({at(65535, ValueType::F32)}), {hr(65535, 1)}},
    {"register_inside_the_span", map_of({at(10, ValueType::ascii(20)), at(12)}), {hr(10, 10)}},
    {"overlap_past_the_cap_rereads", map_of({at(0, ValueType::ascii(20)), at(5, ValueType::ascii(20))}, 10),
     {hr(0, 10), hr(5, 10)}},
    {"file_order_does_not_matter", map_of({at(20), at(3), at(0)}), {hr(0, 4), hr(20, 1)}},
    {"same_address_wider_decides", map_of({at(7), at(7, ValueType::U64)}), {hr(7, 4)}},
    // The gap counts from the end of the whole span: the ascii at 0 reaches 10, so 18 joins.
    {"gap_from_span_end", map_of({at(0, ValueType::ascii(20)), at(2), at(18)}), {hr(0, 19)}},
};

class PlanReadBlocks : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanReadBlocks, SpansAndPieces) {
    const auto& c = GetParam();
    const Blocks got = mb_core::plan_read_blocks(c.map, RegisterKind::Holding);
    EXPECT_EQ(got, c.blocks);
    for (const auto& b : got) {
        EXPECT_GE(b.count, 1);
        EXPECT_LE(b.count, 125);
        EXPECT_LE(b.start + b.count, 65536);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadPlan, PlanReadBlocks, testing::ValuesIn(plan_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPlan, CoilsReadOneAddressEachWhateverTheirType) {
    const Map m = map_of({at(0, ValueType::F64, RegisterKind::Coil), at(3, ValueType::Bool, RegisterKind::Coil),
                          at(20, ValueType::Bool, RegisterKind::Coil)});
    const Blocks got = mb_core::plan_read_blocks(m, RegisterKind::Coil);
    EXPECT_EQ(got, (Blocks{{0, 4, RegisterKind::Coil}, {20, 1, RegisterKind::Coil}}));
    EXPECT_EQ(mb_core::read_function(got[0].kind), 1);
    EXPECT_TRUE(mb_core::plan_read_blocks(m, RegisterKind::Holding).empty());
}

TEST(ReadPlan, WholeMapByFunctionCode) {
    const Map m = map_of({at(0, ValueType::U16, RegisterKind::Input), at(5, ValueType::Bool, RegisterKind::Coil),
                          at(1), at(2, ValueType::U16, RegisterKind::Input), at(0, ValueType::Bool, RegisterKind::Discrete)});
    EXPECT_EQ(mb_core::map_kinds(m.registers), (std::vector<RegisterKind>{RegisterKind::Coil, RegisterKind::Discrete,
                                                                          RegisterKind::Holding, RegisterKind::Input}));
    EXPECT_EQ(m.read_blocks(), (Blocks{{5, 1, RegisterKind::Coil},
                                       {0, 1, RegisterKind::Discrete},
                                       {1, 1, RegisterKind::Holding},
                                       {0, 3, RegisterKind::Input}}));
    EXPECT_TRUE(map_of({}).read_blocks().empty());
}

TEST(ReadPlan, RegistersOfKindSortStably) {
    Register a = at(5), b = at(1), c = at(5), d = at(1, ValueType::U16, RegisterKind::Input);
    a.name = "a";
    c.name = "c";
    const std::vector<Register> regs{a, b, c, d};
    const auto got = mb_core::registers_of_kind(regs, RegisterKind::Holding);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], &regs[1]);
    EXPECT_EQ(got[1], &regs[0]);  // equal addresses keep map order
    EXPECT_EQ(got[2], &regs[2]);
}

}  // namespace
