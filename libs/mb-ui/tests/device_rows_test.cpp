// The register table's row model and cells: cache keys, plan and range texts, staleness, notes,
// cell colours and column widths.
#include <mb_ui/device/cells.hpp>
#include <mb_ui/device/rows.hpp>

#include <tessel_ui/theme.hpp>

#include <mb_ui_testing/registers.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::model::Reading;
using mb_engine::model::UnitModel;
using mb_ui::device::RegisterRows;
using mb_ui::device::RowStatus;
using mb_ui::device::ShownAs;

using mb_ui_test::reg;

// A unit whose map is `map`, answering, polled every `interval_ms`.
struct Unit {
    mb_core::Map map;
    UnitModel model;
    explicit Unit(mb_core::Map m, std::uint32_t interval_ms = 1000) : map(std::move(m)) {
        model.readings.resize(map.registers.size());
        model.status = {mb_engine::model::UnitStatus::Answering{}};
        model.interval_ms = interval_ms;
        model.unit = 1;
    }
    void read(std::size_t index, std::vector<std::uint16_t> words, std::uint64_t time_us) {
        model.readings[index] = Reading{std::move(words), time_us};
    }
    RegisterRows rows(RegisterKind kind = RegisterKind::Holding, std::uint64_t stamp = 1) {
        RegisterRows r;
        r.refresh(stamp, mb_core::Notation::ZeroBased, kind, model, map);
        return r;
    }
};

mb_core::Map map_of(std::vector<Register> registers) {
    mb_core::Map m;
    m.max_per_read = 10;
    m.registers = std::move(registers);
    return m;
}

TEST(DeviceRows, PlanAndRangeTextsFollowTheBlocks) {
    Unit none(map_of({reg(0, "c", ValueType::Bool, RegisterKind::Coil)}));
    auto rows = none.rows(RegisterKind::Holding);
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(rows.ranges_text, "");
    EXPECT_EQ(rows.plan_text, "0 reads · ");

    Unit one(map_of({reg(0, "a", ValueType::U16), reg(9, "b", ValueType::U16)}));
    rows = one.rows();
    EXPECT_EQ(rows.plan_text, "1 read · FC03 0+10");
    EXPECT_EQ(rows.ranges_text, "0–9");

    Unit two(map_of({reg(0, "a", ValueType::U16), reg(40, "b", ValueType::U32)}));
    rows = two.rows();
    EXPECT_EQ(rows.plan_text, "2 reads · FC03 0+1, FC03 40+2");
    EXPECT_EQ(rows.ranges_text, "0–0, 40–41");
    RegisterRows modicon;
    modicon.refresh(1, mb_core::Notation::Modicon, RegisterKind::Holding, two.model, two.map);
    EXPECT_EQ(modicon.ranges_text, "40001–40001, 40041–40042");
    EXPECT_EQ(modicon.widest_address, "40001");
}

TEST(DeviceRows, RebuildsOnlyWhenAKeyChanges) {
    Unit u(map_of({reg(0, "a", ValueType::U16), reg(0, "b", ValueType::Bool, RegisterKind::Coil)}));
    RegisterRows rows;
    rows.refresh(7, mb_core::Notation::ZeroBased, RegisterKind::Holding, u.model, u.map);
    rows.refresh(7, mb_core::Notation::ZeroBased, RegisterKind::Holding, u.model, u.map);
    EXPECT_EQ(rows.builds, 1u);
    rows.refresh(8, mb_core::Notation::ZeroBased, RegisterKind::Holding, u.model, u.map);
    rows.refresh(8, mb_core::Notation::OneBased, RegisterKind::Holding, u.model, u.map);
    EXPECT_EQ(rows.rows.at(0).address, "1");
    rows.refresh(8, mb_core::Notation::OneBased, RegisterKind::Coil, u.model, u.map);
    EXPECT_EQ(rows.rows.at(0).raw, "0000");
    const mb_core::Map other = u.map;
    rows.refresh(8, mb_core::Notation::OneBased, RegisterKind::Coil, u.model, other);
    EXPECT_EQ(rows.builds, 5u) << "stamp, notation, table and map each rebuild";
}

TEST(DeviceRows, TheReadingsStampMovesWithReadsStatusAndWrites) {
    mb_engine::model::ConnectionModel c;
    UnitModel u;
    const auto first = mb_ui::device::readings_stamp(c, u);
    u.reads = 1;
    const auto read = mb_ui::device::readings_stamp(c, u);
    EXPECT_NE(first, read);
    u.status = {mb_engine::model::UnitStatus::NotAnswering{}};
    EXPECT_NE(read, mb_ui::device::readings_stamp(c, u));
    const auto before_write = mb_ui::device::readings_stamp(c, u);
    c.writes.push_back({});
    const auto pending = mb_ui::device::readings_stamp(c, u);
    EXPECT_NE(before_write, pending);
    c.writes.back().result = {mb_engine::model::WriteResult::ReadBack{{1}, 10}};
    const auto read_back = mb_ui::device::readings_stamp(c, u);
    EXPECT_NE(pending, read_back) << "a read-back changes a reading";
    u.readings.assign(3, Reading{{1}, 5});
    const auto filled = mb_ui::device::readings_stamp(c, u);
    u.readings.back()->time_us = 6;  // the simulator's publisher rewrites readings without counting
    EXPECT_NE(filled, mb_ui::device::readings_stamp(c, u));
}

TEST(DeviceRows, RowsAreInAddressOrderAndEqualAddressesKeepMapOrder) {
    Unit u(map_of({reg(40001, "late", ValueType::U16), reg(40, "B", ValueType::U16), reg(7, "seven", ValueType::U16),
                   reg(40, "A", ValueType::U16), reg(65535, "last", ValueType::U16)}));
    const auto rows = u.rows();
    std::vector<std::string> names;
    for (const auto& r : rows.rows) names.push_back(u.map.registers[r.index].name);
    EXPECT_EQ(names, (std::vector<std::string>{"seven", "B", "A", "late", "last"}));
}

TEST(DeviceRows, ARowIsStaleAfterThreeIntervalsOfAtLeastAHundredMilliseconds) {
    struct Case {
        std::uint32_t interval_ms;
        std::uint64_t lag_us;
        bool stale;
    };
    for (const Case c : {Case{1000, 3'000'000, false}, Case{1000, 3'000'001, true}, Case{50, 300'000, false},
                         Case{50, 300'001, true}, Case{2000, 5'000'000, false}}) {
        Unit u(map_of({reg(0, "a", ValueType::U16), reg(1, "b", ValueType::U16)}), c.interval_ms);
        u.read(0, {500}, 10'000'000);
        u.read(1, {7}, 10'000'000 + c.lag_us);
        const auto rows = u.rows();
        EXPECT_EQ(rows.newest, 10'000'000 + c.lag_us);
        EXPECT_EQ(rows.rows[0].status.stale(), c.stale) << c.interval_ms << " ms, lag " << c.lag_us;
        EXPECT_EQ(rows.rows[0].value, "500") << "a stale row keeps its texts";
        EXPECT_EQ(rows.rows[0].raw, "01F4");
    }
}

TEST(DeviceRows, NoReadingOrAUnitThatIsDownIsStale) {
    Unit u(map_of({reg(0, "a", ValueType::U16), reg(0, "c", ValueType::Bool, RegisterKind::Coil)}));
    auto rows = u.rows();
    EXPECT_TRUE(rows.rows[0].status.stale());
    EXPECT_EQ(rows.rows[0].type, "uint16");
    EXPECT_EQ(rows.rows[0].raw, "");
    const auto coils = u.rows(RegisterKind::Coil);
    EXPECT_EQ(coils.rows[0].raw, "0000");
    EXPECT_FALSE(coils.rows[0].on);
    EXPECT_EQ(coils.rows[0].shown_as, ShownAs::Nothing);

    u.read(0, {1}, 5);
    u.model.status = {mb_engine::model::UnitStatus::ExceptionReply{2}};
    EXPECT_TRUE(u.rows().rows[0].status.stale());
    u.model.status = {mb_engine::model::UnitStatus::Answering{}};
    EXPECT_FALSE(u.rows().rows[0].status.stale());
}

RowStatus status_of(Register r, std::vector<std::uint16_t> words) {
    Unit u(map_of({std::move(r)}));
    u.read(0, std::move(words), 1);
    return u.rows().rows.at(0).status;
}

TEST(DeviceRows, NotesForSentinelsNonFiniteFloatsAndBadBcd) {
    Register aux = reg(2, "temp_aux", ValueType::I16);
    aux.sentinel = {-1, 32767};
    EXPECT_EQ(status_of(aux, {0x7FFF}), RowStatus{RowStatus::Note{"sentinel 32767"}});
    EXPECT_EQ(status_of(aux, {0xFFFF}), RowStatus{RowStatus::Note{"sentinel -1"}});
    Register raw_match = reg(2, "raw", ValueType::I16);
    raw_match.sentinel = {65535};
    EXPECT_EQ(status_of(raw_match, {0xFFFF}), RowStatus{RowStatus::Note{"sentinel 65535"}}) << "a one-word raw match";

    Register f = reg(0, "f", ValueType::F32);
    f.sentinel = {0};
    EXPECT_EQ(status_of(f, {0, 0}), RowStatus{RowStatus::Fine{}}) << "a float never equals a sentinel";
    const auto nan = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(status_of(reg(0, "f", ValueType::F32), {std::uint16_t(nan >> 16), std::uint16_t(nan)}),
              RowStatus{RowStatus::Note{"NaN"}});
    const auto inf = std::bit_cast<std::uint32_t>(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(status_of(reg(0, "f", ValueType::F32), {std::uint16_t(inf >> 16), std::uint16_t(inf)}),
              RowStatus{RowStatus::Note{"-inf"}});

    EXPECT_EQ(status_of(reg(0, "b", ValueType::Bcd16), {0x12AB}), RowStatus{RowStatus::Note{"0x12AB is not BCD"}});
    EXPECT_EQ(status_of(reg(0, "b", ValueType::Bcd16), {0x1234}), RowStatus{RowStatus::Fine{}});
    EXPECT_EQ(status_of(reg(0, "e", ValueType::U16), {}), RowStatus{RowStatus::Fine{}}) << "no words: nothing to check";
}

TEST(DeviceRows, AStatusBitOfARegisterOfTheSameTableMarksTheRow) {
    Register room = reg(0, "temp_room", ValueType::I16);
    room.invalid_when = mb_core::BitRef{5, 6};
    Register status = reg(5, "status", ValueType::Bits);
    Unit u(map_of({room, status}));
    u.read(0, {215}, 10);
    u.read(1, {1 << 6}, 10);
    EXPECT_EQ(u.rows().rows[0].status, RowStatus{RowStatus::Note{"status bit 6 of register 5 is set"}});
    u.read(1, {1 << 5}, 10);
    EXPECT_EQ(u.rows().rows[0].status, RowStatus{RowStatus::Fine{}});

    room.invalid_when = mb_core::BitRef{5, 16};
    Unit high(map_of({room, status}));
    high.read(0, {215}, 10);
    high.read(1, {0xFFFF}, 10);
    EXPECT_EQ(high.rows().rows[0].status, RowStatus{RowStatus::Fine{}}) << "bit 16 and up never reads as set";

    room.invalid_when = mb_core::BitRef{5, 6};
    status.kind = RegisterKind::Input;
    Unit other(map_of({room, status}));
    other.read(0, {215}, 10);
    other.read(1, {0xFFFF}, 10);
    EXPECT_EQ(other.rows().rows[0].status, RowStatus{RowStatus::Fine{}}) << "the bit's register is in another table";
}

TEST(DeviceRows, WordRowTexts) {
    Register t = reg(0, "temp", ValueType::I16);
    t.scale = mb_core::Scale::mul(0.1);
    t.unit = "°C";
    Register e = reg(1, "alarm_code", ValueType::Enum);
    e.enum_labels = {{0, "none"}, {3, "door open too long"}};
    Register energy = reg(2, "energy", ValueType::F32);
    energy.order = mb_core::WordOrder::CDAB;
    Register text = reg(4, "serial", ValueType::ascii(4));
    Register div = reg(6, "ph", ValueType::U16);
    div.scale = mb_core::Scale::div(100);
    Unit u(map_of({t, e, energy, text, div}));
    u.read(0, {0xFF38}, 1);  // -200 -> -20.0
    u.read(1, {3}, 1);
    u.read(2, {0x0000, 0x4120}, 1);  // 10.0 in CDAB
    u.read(3, {0x4142, 0x4344}, 1);
    u.read(4, {712}, 1);
    const auto rows = u.rows();
    EXPECT_EQ(rows.rows[0].type, "int16");
    EXPECT_EQ(rows.rows[0].scale, " ×0.1");
    EXPECT_EQ(rows.rows[0].number, "-200");
    EXPECT_EQ(rows.rows[0].value, "-20.0");
    EXPECT_EQ(rows.rows[0].shown_as, ShownAs::Number);
    EXPECT_EQ(rows.rows[1].type, "uint16 enum");
    EXPECT_EQ(rows.rows[1].value, "door open too long");
    EXPECT_EQ(rows.rows[1].suffix, " 3");
    EXPECT_EQ(rows.rows[1].shown_as, ShownAs::Label);
    EXPECT_EQ(rows.rows[2].order, "CDAB");
    EXPECT_EQ(rows.rows[2].raw, "0000 4120");
    EXPECT_EQ(rows.rows[2].number, "") << "floats have no separate decoded number";
    EXPECT_EQ(rows.rows[2].value, "10");
    EXPECT_EQ(rows.rows[3].type, "ascii:4");
    EXPECT_EQ(rows.rows[3].order, "ABCD") << "ascii of more than 2 characters has a word order";
    EXPECT_EQ(rows.rows[3].value, "ABCD");
    EXPECT_EQ(rows.rows[3].shown_as, ShownAs::Text);
    EXPECT_EQ(rows.rows[4].scale, " ÷100");
    EXPECT_EQ(rows.rows[4].value, "7.12");
}

TEST(DeviceCells, BitAndWordCellColours) {
    const auto& dark = tessel_ui::theme::DARK;
    Unit u(map_of({reg(0, "pump", ValueType::Bool, RegisterKind::Coil), reg(1, "fan", ValueType::Bool, RegisterKind::Coil)}));
    u.read(0, {1}, 10'000'000);
    u.read(1, {1}, 1);  // far behind: stale
    const auto rows = u.rows(RegisterKind::Coil);
    const mb_ui::device::RegisterCells cells{rows.rows, u.map, 0, dark, true};
    mb_ui::device::GridCell on;
    mb_ui::device::bit_cell(cells, 0, 2, on);
    EXPECT_EQ(on.text, "ON");
    EXPECT_EQ(on.text_colour, dark.good);
    EXPECT_EQ(on.background, (tessel_ui::Colour{10, 18, 10, 26}));
    mb_ui::device::GridCell stale;
    mb_ui::device::bit_cell(cells, 1, 2, stale);
    EXPECT_EQ(stale.text, "ON");
    EXPECT_EQ(stale.text_colour, dark.text_muted);
    EXPECT_EQ(stale.background, (tessel_ui::Colour{9, 9, 9, 10}));
    mb_ui::device::GridCell raw;
    mb_ui::device::bit_cell(cells, 1, 3, raw);
    EXPECT_EQ(raw.text, "FF00");
    EXPECT_EQ(raw.text_colour, dark.text_muted);
    mb_ui::device::GridCell address;
    address.text_colour = dark.text;
    mb_ui::device::bit_cell(cells, 1, 0, address);
    EXPECT_EQ(address.text_colour, dark.text_muted) << "addresses of other rows are muted";
    mb_ui::device::GridCell past;
    mb_ui::device::bit_cell(cells, 2, 0, past);
    EXPECT_TRUE(past.text.empty());

    Register aux = reg(2, "temp_aux", ValueType::I16);
    aux.sentinel = {32767};
    aux.writable = true;
    Unit w(map_of({aux}));
    w.read(0, {0x7FFF}, 1);
    const auto word_rows = w.rows();
    const mb_ui::device::RegisterCells words{word_rows.rows, w.map, 0, dark, true};
    mb_ui::device::GridCell value, glyph, name;
    mb_ui::device::word_cell(words, 0, mb_ui::device::value_column, value);
    EXPECT_TRUE(value.strike);
    EXPECT_EQ(value.text_colour, dark.bad);
    mb_ui::device::word_cell(words, 0, 1, glyph);
    ASSERT_TRUE(glyph.leading);
    EXPECT_EQ(glyph.leading->colour, dark.bad);
    name.text_colour = dark.text;
    mb_ui::device::word_cell(words, 0, 2, name);
    EXPECT_EQ(name.text_colour, dark.text);
    EXPECT_TRUE(name.trailing) << "the selected writable row shows the pencil";
    const mb_ui::device::RegisterCells simulator{word_rows.rows, w.map, 0, dark, false};
    mb_ui::device::GridCell no_pencil;
    mb_ui::device::word_cell(simulator, 0, 2, no_pencil);
    EXPECT_FALSE(no_pencil.trailing);
}

TEST(DeviceCells, AWideAddressColumnTakesFromValueThenDecimal) {
    struct Case {
        float tcw, value, dec;
    };
    for (const Case c : {Case{64, 122, 80}, Case{76, 110, 80}, Case{96, 98, 72}, Case{120, 98, 72}}) {
        const auto columns = mb_ui::device::word_columns(c.tcw);
        ASSERT_EQ(columns.size(), 9u);
        EXPECT_EQ(columns[7].width, c.value) << c.tcw;
        EXPECT_EQ(columns[6].width, c.dec) << c.tcw;
    }
    EXPECT_EQ(mb_ui::device::address_width(10), 64);
    EXPECT_EQ(mb_ui::device::address_width(50.2f), 73);
    EXPECT_EQ(mb_ui::device::bit_columns(64).size(), 4u);
}

}  // namespace
