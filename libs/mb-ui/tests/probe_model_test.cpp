// The address-range probe's model: the block-size field, the rows and their missing counts against
// a register map, the map column's texts, which report belongs to a tab, the registers "Add to map"
// appends and the header band's rows.
#include <mb_ui/scan/probe_model.hpp>

#include <gtest/gtest.h>

#include "probe_support.hpp"

namespace {

using mb_core::Notation;
using mb_core::RegisterKind;
using mb_core::ValueType;
using namespace mb_ui::scan::ranges;
using Row = ProbeRow;

using mb_ui_test::map_register;

// Takes the exception last and optional, while `RangeHit` has it second, so an answering range can
// be written with its two addresses alone.
RangeHit hit(RegisterKind kind, std::uint16_t first, std::uint16_t last, std::optional<std::uint8_t> exception = std::nullopt) {
    return RangeHit{kind, exception, first, last};
}

TEST(ProbeModel, BlockSizeTexts) {
    struct Case {
        std::string_view text;
        std::optional<std::uint16_t> block;
    };
    // Blanks around the number, one plus sign and leading zeros are accepted, and the value has to
    // lie in 1–125, 125 being the most registers one Modbus read may ask for. "70000" does not fit
    // 16 bits and must not wrap to a small number; "1e2" and "5 5" must not be read as far as
    // their first digit.
    const Case cases[] = {{"10", 10}, {"  10 ", 10}, {"+10", 10}, {"125", 125}, {"+010", 10}, {"1", 1},
                          {"0", std::nullopt}, {"126", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
                          {"-5", std::nullopt}, {"1e2", std::nullopt}, {"70000", std::nullopt}, {"", std::nullopt},
                          {"++5", std::nullopt}, {"5 5", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(block_size(c.text), c.block) << "\"" << c.text << "\"";
    EXPECT_EQ(hint_text(10), "Probes 0–199 of each kind in blocks of 10; a block that fails counts as a whole");
    // An unusable block size leaves the sentence as it is and puts a question mark where the
    // number would be.
    EXPECT_EQ(hint_text(std::nullopt), "Probes 0–199 of each kind in blocks of ?; a block that fails counts as a whole");
}

TEST(ProbeModel, CoverageFollowsTheRegisterWidths) {
    // The widths decide how far each entry reaches: F32 takes 100–101, U64 110–113, and five
    // characters at two per register take 120–122. Text of length 0 still covers its own address,
    // 130.
    const std::vector<mb_core::Register> regs{map_register(RegisterKind::Holding, 100, ValueType::F32), map_register(RegisterKind::Holding, 110, ValueType::U64),
                                              map_register(RegisterKind::Holding, 120, ValueType::ascii(5)), map_register(RegisterKind::Holding, 130, ValueType::ascii(0)),
                                              map_register(RegisterKind::Coil, 5, ValueType::U16), map_register(RegisterKind::Input, 100, ValueType::U16)};
    struct Case {
        RegisterKind table;
        std::uint16_t address;
        bool covered;
    };
    // Mostly pairs of the last covered address and the first one beyond it, where a wrong width
    // would show. The discrete case uses an address that holding and input registers do cover,
    // since a table counts only its own entries.
    const Case cases[] = {{RegisterKind::Holding, 100, true},  {RegisterKind::Holding, 101, true},  {RegisterKind::Holding, 102, false},
                          {RegisterKind::Holding, 113, true},  {RegisterKind::Holding, 114, false}, {RegisterKind::Holding, 122, true},
                          {RegisterKind::Holding, 123, false}, {RegisterKind::Holding, 130, true},  {RegisterKind::Holding, 131, false},
                          {RegisterKind::Coil, 5, true},       {RegisterKind::Coil, 6, false},  // a bit is one address, whatever its type
                          {RegisterKind::Input, 101, false},   {RegisterKind::Discrete, 100, false}};
    for (const auto& c : cases) EXPECT_EQ(covered(regs, c.table, c.address), c.covered) << int(c.table) << " " << c.address;
}

TEST(ProbeModel, RowsInDisplayOrderWithTheirMissingCounts) {
    mb_core::Map map;
    map.registers = {map_register(RegisterKind::Holding, 100, ValueType::F32), map_register(RegisterKind::Holding, 105, ValueType::U16),
                     map_register(RegisterKind::Coil, 0, ValueType::Bool), map_register(RegisterKind::Coil, 1, ValueType::Bool)};
    // The findings start with the coils, while the expected rows run holding, input, coil,
    // discrete: the order of display does not depend on the order of the findings.
    const std::vector<RangeHit> findings{hit(RegisterKind::Coil, 0, 1), hit(RegisterKind::Coil, 2, 9, 2),
                                         hit(RegisterKind::Discrete, 0, 199, 2), hit(RegisterKind::Holding, 100, 119),
                                         hit(RegisterKind::Holding, 150, 150)};
    // 100–119 has 20 addresses; the F32 covers two and the U16 one, so 17 are missing. The failed
    // coil block 2–9 gets no row because coils 0–1 answered. Inputs have no finding and get a row
    // without an exception, and the discrete inputs, which only failed, get one with exception 2
    // and both addresses at 0.
    const std::vector<Row> with_map{{Row::Kind::Range, RegisterKind::Holding, 100, 119, std::nullopt, 17},
                                    {Row::Kind::Range, RegisterKind::Holding, 150, 150, std::nullopt, 1},
                                    {Row::Kind::Nothing, RegisterKind::Input, 0, 0, std::nullopt, 0},
                                    {Row::Kind::Range, RegisterKind::Coil, 0, 1, std::nullopt, 0},
                                    {Row::Kind::Nothing, RegisterKind::Discrete, 0, 0, 2, 0}};
    EXPECT_EQ(probe_rows(findings, &map), with_map);
    auto without_map = with_map;
    // With no map each address counts as missing, so the first range goes from 17 to 20 and the
    // coils from 0 to 2. Register 150 was already missing and stays at 1.
    without_map[0].missing = 20;
    without_map[3].missing = 2;
    EXPECT_EQ(probe_rows(findings, nullptr), without_map);
    // A probe just taken has no findings: one "nothing answers" row per table.
    const auto empty = probe_rows({}, &map);
    ASSERT_EQ(empty.size(), 4u);
    // The expected row borrows the table from the row itself, so this checks the contents and not
    // the order of the tables.
    for (const auto& r : empty) EXPECT_EQ(r, (Row{Row::Kind::Nothing, r.table, 0, 0, std::nullopt, 0}));
}

TEST(ProbeModel, ATableExceptionComesFromItsFirstFinding) {
    // An answering range after a failed block: the range is the row, not the exception.
    EXPECT_EQ(findings_of_table(std::vector{hit(RegisterKind::Input, 0, 9, 2), hit(RegisterKind::Input, 10, 19)}, RegisterKind::Input).exception,
              std::nullopt);
    // Both blocks failed, with different codes; the table reports the first one, 4, and not the
    // latest.
    EXPECT_EQ(findings_of_table(std::vector{hit(RegisterKind::Input, 0, 9, 4), hit(RegisterKind::Input, 10, 19, 2)}, RegisterKind::Input).exception,
              std::optional<std::uint8_t>(4));
}

TEST(ProbeModel, MapColumnTexts) {
    struct Case {
        Row row;
        Notation notation;
        std::string_view text;
    };
    // The count appears only when a part is missing: 17 of 20 is spelled out, 20 of 20 becomes
    // plain "not in map", and 0 becomes "in map" without addresses. A range of one address is
    // written once. In Modicon notation input 0 becomes 30001, the table's digit followed by the
    // address counted from 1.
    const Case cases[] = {
        {{Row::Kind::Range, RegisterKind::Holding, 100, 119, std::nullopt, 17}, Notation::ZeroBased, "100–119 · 17 not in map"},
        {{Row::Kind::Range, RegisterKind::Holding, 100, 119, std::nullopt, 20}, Notation::ZeroBased, "100–119 not in map"},
        {{Row::Kind::Range, RegisterKind::Holding, 100, 119, std::nullopt, 0}, Notation::ZeroBased, "in map"},
        {{Row::Kind::Range, RegisterKind::Holding, 7, 7, std::nullopt, 1}, Notation::ZeroBased, "7 not in map"},
        {{Row::Kind::Range, RegisterKind::Input, 0, 9, std::nullopt, 10}, Notation::Modicon, "30001–30010 not in map"},
        {{Row::Kind::Range, RegisterKind::Coil, 0, 9, std::nullopt, 10}, Notation::OneBased, "1–10 not in map"},
        {{Row::Kind::Nothing, RegisterKind::Coil, 0, 0, 2, 0}, Notation::ZeroBased, "exception 02 Illegal data address"},
        {{Row::Kind::Nothing, RegisterKind::Coil, 0, 0, 7, 0}, Notation::ZeroBased, "exception 07 Non-standard exception"},
        {{Row::Kind::Nothing, RegisterKind::Coil, 0, 0, std::nullopt, 0}, Notation::ZeroBased, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(map_text(c.row, c.notation), c.text);
    // The full address space, whose last address must not wrap when the text is made.
    EXPECT_EQ(range_text(0, 65535, RegisterKind::Holding, Notation::ZeroBased), "0–65535");
    EXPECT_EQ(function_text(RegisterKind::Input), "FC04");
    EXPECT_EQ(exception_name(11), "Gateway target failed to respond");
    // Codes on both sides of the named ones and the gap at 9: a device may send a code without a
    // name, and the text has to cope with it.
    for (const std::uint8_t code : {0, 9, 12, 255}) EXPECT_EQ(exception_name(code), "Non-standard exception");
}

TEST(ProbeModel, OnlyAProbeOfThisUnitOnThisConnectionIsShown) {
    using mb_engine::scanner::ScanSettings;
    mb_engine::model::ScanState scan;
    scan.owner = "line-1";
    scan.settings = ScanSettings{mb_engine::scanner::RangeScan{3, 200, 10}};
    std::optional<mb_engine::model::ScanState> record = scan;
    // Compares addresses: the function returns a pointer into the record and not a copy, so the
    // result is good only as long as the record stays in place.
    EXPECT_EQ(probe_report(record, "line-1", 3), &*record);
    EXPECT_EQ(probe_report(record, "line-1", 4), nullptr);
    EXPECT_EQ(probe_report(record, "line-2", 3), nullptr);
    // The start of the owner's id is not enough; the whole id has to match.
    EXPECT_EQ(probe_report(record, "line-", 3), nullptr);
    // The owner is still right, but the settings now hold a unit scan, so there is no probe to
    // show.
    record->settings = ScanSettings{mb_engine::scanner::UnitScan{}};
    EXPECT_EQ(probe_report(record, "line-1", 3), nullptr);
    EXPECT_EQ(probe_report(std::nullopt, "line-1", 3), nullptr);
}

TEST(ProbeModel, AddingNamesTheNewRegistersAndSortsTheMap) {
    mb_core::Map map;
    // Two obstacles for the range 10–13: the name "di_11" is taken by a holding register, and
    // discrete input 12 is already in the map.
    map.registers = {map_register(RegisterKind::Holding, 11, ValueType::U16, "di_11"), map_register(RegisterKind::Discrete, 12, ValueType::Bool, "kept"),
                     map_register(RegisterKind::Coil, 3, ValueType::Bool, "c3")};
    // Four addresses less the mapped 12 make 3 new registers.
    EXPECT_EQ(add_missing(map, RegisterKind::Discrete, 10, 13), 3u);
    std::vector<std::pair<std::string, std::uint16_t>> order;
    for (const auto& r : map.registers) order.emplace_back(r.name, r.address);
    // Sorted by table and then by address, whatever the names: the holding register "di_11" ends
    // last although its address is lower than 12. Since its name was taken, the new input 11 falls
    // back to the longer "discrete_11", and "kept" is left as it was.
    const std::vector<std::pair<std::string, std::uint16_t>> expected{
        {"c3", 3}, {"di_10", 10}, {"discrete_11", 11}, {"kept", 12}, {"di_13", 13}, {"di_11", 11}};
    EXPECT_EQ(order, expected);
    // Position 1 is the new "di_10"; this holds only because the map has been sorted, with the
    // coil in front.
    const auto& added = map.registers[1];
    EXPECT_EQ(added.kind, RegisterKind::Discrete);
    EXPECT_EQ(added.type, ValueType(ValueType::Bool));
    EXPECT_EQ(added.note, std::optional<std::string>("found by an address scan"));
    EXPECT_FALSE(added.writable);
    EXPECT_EQ(added.scale, mb_core::Scale{});

    // Coils have one prefix for both forms: the second name gets a suffix instead of repeating.
    mb_core::Map coils;
    coils.registers = {map_register(RegisterKind::Holding, 0, ValueType::U16, "coil_11")};
    EXPECT_EQ(add_missing(coils, RegisterKind::Coil, 11, 11), 1u);
    // The new coil is at the front although it was added second, since coils sort before holding
    // registers.
    EXPECT_EQ(coils.registers[0].name, "coil_11_2");

    // Registers: uint16, nothing added where a wide register already reaches.
    mb_core::Map words;
    words.registers = {map_register(RegisterKind::Holding, 100, ValueType::F32, "t")};
    // The F32 at 100 also covers 101, so just 102 of the three addresses is new.
    EXPECT_EQ(add_missing(words, RegisterKind::Holding, 100, 102), 1u);
    EXPECT_EQ(words.registers[1].name, "reg_102");
    EXPECT_EQ(words.registers[1].type, ValueType(ValueType::U16));
    // Adding the same range again changes nothing, because "reg_102" now covers the last gap.
    EXPECT_EQ(add_missing(words, RegisterKind::Holding, 100, 102), 0u);
}

TEST(ProbeModel, HeaderRows) {
    struct Case {
        float width;
        std::size_t rows;
        std::size_t field_row;
        float height;
    };
    // A Probe button 80 wide: one row needs 24 + 354 + 8 + 80 = 466 points.
    const Case cases[] = {{900, 1, 0, 46}, {466, 1, 0, 46}, {465, 2, 0, 40}, {378, 2, 0, 40},
                          {377, 2, 1, 40}, {198, 2, 1, 40}, {197, 3, 1, 40}};
    for (const auto& c : cases) {
        const auto layout = header_layout(c.width, 80);
        EXPECT_EQ(layout.rows, c.rows) << c.width;
        EXPECT_EQ(layout.field_row, c.field_row) << c.width;
        // The button is on the last row in each layout, so its row follows from the number of
        // rows.
        EXPECT_EQ(layout.button_row, c.rows - 1) << c.width;
        EXPECT_EQ(layout.row_height, c.height) << c.width;
        // The hint is shown only in the one-row layout; as soon as the header wraps, it is left
        // out.
        EXPECT_EQ(layout.hint, c.rows == 1) << c.width;
    }
}

}  // namespace
