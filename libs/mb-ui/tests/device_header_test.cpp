// The register table's header and status-line width rules, their texts, the page header's modes
// and table choice, the selection keys and the readings export text.
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/export.hpp>
#include <mb_ui/device/header.hpp>
#include <mb_ui/device/register_table.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::RegisterKind;
using mb_ui::device::HeaderWidths;
using mb_ui::device::StatusWidths;

// Pins down the pure rules behind the device page's header, status line, table choice, key
// handling and CSV export. The functions take plain widths, maps or rows and return a mode, a text
// or a choice, so no frame is drawn. The width tests use the exact smallest width of a mode and,
// at several steps, one point less, so a changed margin or comparison shows up at once. Registers
// are summed up by MapFacts::of, which the tests call again after they change a map.
TEST(DeviceHeader, NarrowingWalksTheModes) {
    HeaderWidths w;
    w.middle = 300;
    w.compact = 200;
    w.non_empty = 100;
    w.poll_labelled = 80;
    w.read_labelled = 110;
    w.poll_icon = 28;
    w.read_icon = 28;
    // Labelled tools take 318 points, icons 184. The middle 104 and the closing 24 are the same in
    // both.
    const float tools_l = 80 + 104 + 110 + 24, tools_i = 28 + 104 + 28 + 24;
    // The second loop leaves the tools out. Mode 1 differs from mode 0 just in its tool icons, so
    // one point under 548 goes straight to mode 2.
    struct Case {
        float inner;  // the page width less 24
        std::uint8_t mode;
    };
    // Each width is the least its mode accepts: 866, 732, 568, 384 and 284, then 283 for the last
    // mode. The 184 written out for mode 2 is a separate amount that happens to equal tools_i.
    for (const Case c : {Case{300 + 248 + tools_l, 0}, Case{300 + 248 + tools_i, 1}, Case{200 + 184 + tools_i, 2},
                         Case{200 + tools_i, 3}, Case{100 + tools_i, 4}, Case{100 + tools_i - 1, 5}})
        EXPECT_EQ(mb_ui::device::header_mode(c.inner + 24, w, false), c.mode) << c.inner;
    // A simulator connection has no tools: modes 0, 2, 3, 4, 5.
    for (const Case c : {Case{300 + 248, 0}, Case{300 + 247, 2}, Case{200 + 184, 2}, Case{200 + 183, 3}, Case{199, 4},
                         Case{99, 5}})
        EXPECT_EQ(mb_ui::device::header_mode(c.inner + 24, w, true), c.mode) << c.inner;
    // All four kinds present: N equals S, and mode 3 is followed by mode 5.
    w.non_empty = w.compact;
    // Modes 3 and 4 now both need 384 points inside, so mode 4 has no width of its own: 408
    // outside gives 3 and 407 gives 5.
    EXPECT_EQ(mb_ui::device::header_mode(200 + tools_i + 24, w, false), 3);
    EXPECT_EQ(mb_ui::device::header_mode(200 + tools_i + 23, w, false), 5);
}

TEST(DeviceHeader, KindTabsCountTheWholeMap) {
    mb_core::Map map;
    // Registers left at their defaults count as holding registers, so tab 0 gets all three and the
    // other tabs stay empty.
    map.registers.resize(3);
    const auto tabs = mb_ui::device::kind_tabs(mb_ui::device::MapFacts::of(map));
    EXPECT_EQ(tabs[0].full_label, "Holding registers · FC03");
    EXPECT_EQ(tabs[0].count, "3");
    EXPECT_TRUE(tabs[0].non_empty());
    EXPECT_EQ(tabs[2].middle_label, "Coils");
    EXPECT_FALSE(tabs[2].short_label);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(tabs[i].non_empty());
}

TEST(DeviceHeader, NarrowingTheStatusLineDropsPiecesInOrder) {
    const StatusWidths w{100, 150, 40, 60, 120, 90};
    // The whole line sums to 486 points. Level 0 also needs 90 + 8. Level 1 needs 32 in their
    // place, 518. Levels 2, 3 and 4 then take off 60, 100 and 250, down to 268, and 267 falls to
    // level 5.
    const float all = 60 + 40 + 150 + 100 + 16 + 120;
    struct Case {
        float a;
        std::uint8_t level;
    };
    for (const Case c : {Case{90 + 8 + all, 0}, Case{all + 32, 1}, Case{all - 60 + 32, 2}, Case{all - 100 + 32, 3},
                         Case{all - 250 + 32, 4}, Case{all - 250 + 31, 5}})
        EXPECT_EQ(mb_ui::device::status_level(c.a + 22, w), c.level) << c.a;
}

TEST(DeviceHeader, ReplyAndReadingTimes) {
    mb_engine::model::UnitModel u;
    u.status = {mb_engine::model::UnitStatus::Answering{}};
    // Latency is in microseconds and is rounded up to whole milliseconds, so 1001 gives 2 ms and
    // 1000 gives 1 ms.
    u.latency_last = 1001;
    EXPECT_EQ(mb_ui::device::reply_text(u), "2 ms");
    u.latency_last = 1000;
    EXPECT_EQ(mb_ui::device::reply_text(u), "1 ms");
    // The latency of the last answer is still stored here; the status decides the text before it
    // is looked at.
    u.status = {mb_engine::model::UnitStatus::NotAnswering{3, 0}};
    EXPECT_EQ(mb_ui::device::reply_text(u), "no reply");

    // The reading is 100 - 85 = 15 s old and the local time is 10 s past midnight, so the clock
    // has to step back into the day before.
    const std::int64_t ten_past_midnight = 20000 * 86400LL + 10;
    EXPECT_EQ(mb_ui::device::reading_clock(ten_past_midnight, 100'000'000, 85'000'000), "23:59:55");
    EXPECT_EQ(mb_ui::device::reading_clock(ten_past_midnight, 1, 5'000'000), "00:00:10") << "a reading ahead has no age";
}

TEST(DeviceHeader, IntervalChoicesShowTheIntervalTheUnitPollsAt) {
    auto c = mb_ui::device::interval_choices(2000);
    EXPECT_EQ(c.texts, (std::vector<std::string>{"250 ms", "1 s", "2 s", "5 s"}));
    EXPECT_EQ(c.selected, 2u);
    // 500 ms is not among the four fixed choices, so it is added at the end, out of numeric order,
    // and selected there. 2000 ms is one of them and adds nothing.
    c = mb_ui::device::interval_choices(500);
    ASSERT_EQ(c.texts.size(), 5u);
    EXPECT_EQ(c.texts[4], "500 ms");
    EXPECT_EQ(c.selected, 4u);
    EXPECT_EQ(mb_ui::device::interval_choices(10000).texts.back(), "10 s");
}

TEST(DevicePage, HeaderModesAndTables) {
    mb_ui::device::PageHeaderWidths w{300, 90, 130, 28};
    // Mode 0 needs 572 points and 571 gives mode 1. Mode 1 counts 28 points three times and needs
    // 404, so 403 gives mode 2.
    EXPECT_EQ(mb_ui::device::page_header_mode(300 + 90 + 130 + 28 + 12 + 12, w), 0);
    EXPECT_EQ(mb_ui::device::page_header_mode(300 + 90 + 130 + 28 + 12 + 11, w), 1);
    EXPECT_EQ(mb_ui::device::page_header_mode(300 + 28 + 28 + 28 + 8 + 12, w), 1);
    EXPECT_EQ(mb_ui::device::page_header_mode(300 + 28 + 28 + 28 + 8 + 11, w), 2);

    mb_core::Map map;
    mb_core::Register di;
    di.kind = RegisterKind::Discrete;
    map.registers = {di};
    using mb_ui::device::MapFacts;
    // With no wanted kind and no wanted address, the one kind that has registers is taken.
    EXPECT_EQ(mb_ui::device::choose_table(map, MapFacts::of(map), std::nullopt, std::nullopt), RegisterKind::Discrete);
    EXPECT_EQ(mb_ui::device::first_tab_label(MapFacts::of(map)), "Registers");
    mb_core::Register coil;
    coil.kind = RegisterKind::Coil;
    coil.address = 4;
    map.registers.push_back(coil);
    // The facts are taken again because the map now has a coil as well.
    const auto facts = MapFacts::of(map);
    EXPECT_EQ(mb_ui::device::first_tab_label(facts), "Coils");
    // The map has no input registers, so the wish is dropped. The coil table wins although the
    // discrete input comes first in the map.
    EXPECT_EQ(mb_ui::device::choose_table(map, facts, RegisterKind::Input, std::nullopt), RegisterKind::Coil);
    EXPECT_EQ(mb_ui::device::choose_table(map, facts, RegisterKind::Discrete, std::nullopt), RegisterKind::Discrete);
    // The wanted address belongs to the coil, and that outweighs the wanted kind.
    EXPECT_EQ(mb_ui::device::choose_table(map, facts, RegisterKind::Discrete, std::uint16_t{4}), RegisterKind::Coil);
    const mb_core::Map empty;
    EXPECT_EQ(mb_ui::device::choose_table(empty, MapFacts::of(empty), std::nullopt, std::nullopt), RegisterKind::Holding);

    mb_engine::ConnectionProfile tcp;
    tcp.transport.value = mb_engine::TcpTransport{"plc", 502, std::nullopt};
    map.registers[0].group = "clock";
    EXPECT_FALSE(mb_ui::device::block_write_available(tcp, MapFacts::of(map))) << "its only grouped register is read-only";
    // A writable register in a group is enough until the profile is read-only, which overrules the
    // map.
    map.registers[0].writable = true;
    EXPECT_TRUE(mb_ui::device::block_write_available(tcp, MapFacts::of(map)));
    tcp.read_only = true;
    EXPECT_FALSE(mb_ui::device::block_write_available(tcp, MapFacts::of(map)));
}

TEST(DeviceRegisters, ArrowKeysMoveTheSelectionByOneRow) {
    using mb_ui::device::moved_selection;
    // The selection stops at both ends and does not wrap round.
    EXPECT_EQ(moved_selection(0, 5, true, false), 0u);
    EXPECT_EQ(moved_selection(4, 5, false, true), 4u);
    EXPECT_EQ(moved_selection(2, 5, true, true), 2u);
    // Up is applied first and stops at 0, then Down adds one. On row 2 the same two steps cancel
    // out.
    EXPECT_EQ(moved_selection(0, 5, true, true), 1u) << "on row 0 Down still moves";
    EXPECT_EQ(moved_selection(2, 5, false, true), 3u);
}

TEST(DeviceExport, CsvLines) {
    mb_core::Map map;
    mb_core::Register a;
    a.name = "temp, room";
    a.unit = "°C";
    mb_core::Register b;
    b.name = "alarm \"code\"";
    map.registers = {a, b};
    // Each row finds its name and unit through its index into the map's registers.
    std::vector<mb_ui::device::RegisterRow> rows(2);
    rows[0].address = "0";
    rows[0].raw = "00D7";
    rows[0].value = "21.5";
    rows[0].index = 0;
    rows[1].address = "1";
    rows[1].raw = "0003";
    rows[1].value = "door open too long";
    rows[1].suffix = " 3";
    rows[1].index = 1;
    // A comma puts the field in quotes and an inner quote is doubled. The suffix is joined to the
    // value, and an empty unit still leaves its closing comma.
    EXPECT_EQ(mb_ui::device::readings_csv(rows, map, RegisterKind::Holding),
              "address,name,raw_hex,value,unit\n"
              "0,\"temp, room\",00D7,21.5,°C\n"
              "1,\"alarm \"\"code\"\"\",0003,door open too long 3,\n");
    // For coils and discrete inputs the value column comes from the on flag, so the 21.5 still in
    // the row is not written.
    rows[0].on = true;
    rows[0].raw = "FF00";
    EXPECT_EQ(mb_ui::device::readings_csv(std::span(rows).first(1), map, RegisterKind::Coil),
              "address,name,raw_hex,value,unit\n0,\"temp, room\",FF00,ON,°C\n");
    rows[0].on = false;
    EXPECT_EQ(mb_ui::device::readings_csv(std::span(rows).first(1), map, RegisterKind::Discrete),
              "address,name,raw_hex,value,unit\n0,\"temp, room\",FF00,OFF,°C\n");
    EXPECT_EQ(mb_ui::device::readings_csv({}, map, RegisterKind::Holding), "address,name,raw_hex,value,unit\n");
    EXPECT_EQ(mb_ui::device::export_file_name("plant-a", 7, 1700000000), "plant-a-unit7-1700000000.csv");

    // Names, units and a device's text never become formulas in a spreadsheet; numbers stay numbers.
    map.registers[0].name = "=1+2";
    map.registers[0].unit = "@SUM(A1)";
    map.registers[1].name = "+cmd|' /C calc'!A0";
    rows[0].value = "-2.5";
    rows[1].value = "-2+3";
    // Without the suffix the value is exactly -2+3, which starts like a number but is not one, so
    // it gets the apostrophe that -2.5 does not.
    rows[1].suffix.clear();
    EXPECT_EQ(mb_ui::device::readings_csv(rows, map, RegisterKind::Holding),
              "address,name,raw_hex,value,unit\n"
              "0,'=1+2,FF00,-2.5,'@SUM(A1)\n"
              "1,'+cmd|' /C calc'!A0,0003,'-2+3,\n");
}

}  // namespace
