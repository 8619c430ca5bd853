// Every column of the items grid from hand-built items: the texts a user reads and the colour role
// each gets for Good, Uncertain and Bad values, held values, skewed clocks and revised intervals.
#include "items_grid_fixture.hpp"

#include <opc_ui/items/grid.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using opc_ui::items::ItemRow;
namespace items = opc_ui::items;
using opc_ui::items::GridColumnId;
using opc_ui::items::ItemCell;
using opc_ui_test::grid_conn;
using opc_ui_test::grid_item;
using opc_ui_test::grid_row;

// Builds a connection snapshot with the given guard and asks for one cell, writing NodeIds in
// index notation. The defaults are a guard that blocks nothing and an unselected row, so a test
// names these only when the cell depends on them.
ItemCell cell_of(const opc_ui::items::SnapshotItem& item, GridColumnId column,
                 opc_ui::live::Guard guard = opc_ui::live::Guard::None, bool selected = false) {
    const auto conn = grid_conn(guard);
    return opc_ui::items::item_cell(item, column, {conn, opc_ui::proto::Notation::Index, selected});
}

// Shortcut for tests that need only one cell of a row: the row is taken by value and moved into a
// new item, with the default guard and no selection.
ItemCell cell_of(ItemRow row, GridColumnId column) { return cell_of(grid_item(std::move(row)), column); }

// One row of the value table: `make` edits a fresh row, and the other fields are what the cell
// must then hold. `italic` and `struck` default to false, so only the Uncertain and Bad cases
// spell them out.
struct ValueCase {
    const char* name;
    std::function<void(ItemRow&)> make;
    std::string text;
    items::CellTone tone;
    std::string trailer;
    bool italic = false;
    bool struck = false;
};

// The label, when there is one, replaces the number as the cell's text, and the number moves to
// the trailer. Quality then overrides the tone that the type would give.
TEST(ItemsGridCells, TheValueCellByTypeAndQuality) {
    const ValueCase cases[] = {
        {"Good Double, formatted by the live state", [](ItemRow& r) { r.value_text = "21.50"; }, "21.50",
         items::CellTone::Number, ""},
        {"Good Int32 without a label, formatted here with the item's decimals",
         [](ItemRow& r) { r.value = opc_core::Value{opc_core::Variant{std::int32_t{2}}}; }, "2.00", items::CellTone::Number, ""},
        {"Good Int32 with a label shows the number after it",
         [](ItemRow& r) {
             // The trailer expects "2" and not "2.00": the item's two decimals apply to a number
             // shown as the main text, not to one that follows a label.
             r.value = opc_core::Value{opc_core::Variant{std::int32_t{2}}};
             r.value_label = "Running";
         },
         "Running", items::CellTone::Keyword, "2"},
        {"labelled Double keeps its shortest digits",
         [](ItemRow& r) {
             r.value = opc_core::Value{opc_core::Variant{0.1}};
             r.value_label = "Low";
             // The formatted text holds the label here, so the trailer's digits have to come from
             // the value itself. With the row's two decimals they would read "0.10"; the expected
             // "0.1" shows that no rounding or padding is applied.
             r.value_text = "Low";
         },
         "Low", items::CellTone::Keyword, "0.1"},
        {"Boolean", [](ItemRow& r) { r.value = opc_core::Value{opc_core::Variant{true}}; }, "true", items::CellTone::Keyword, ""},
        {"String", [](ItemRow& r) { r.value = opc_core::Value{opc_core::Variant{opc_core::NullableString{"ok"}}}; },
         "\"ok\"", items::CellTone::String, ""},
        {"null", [](ItemRow& r) { r.value = opc_core::Value{}; }, "null", items::CellTone::Muted, ""},
        {"array",
         [](ItemRow& r) {
             // An array is not spelled out in the cell; a muted "..." stands for its contents.
             r.value = opc_core::Value{opc_core::VariantArray{opc_core::BuiltinType::Double, std::vector<opc_core::Variant>{{1.0}}, {}}};
         },
         "...", items::CellTone::Muted, ""},
        {"Uncertain is amber and italic, a label without its number",
         [](ItemRow& r) {
             // The top two bits of a status code are its severity, and 0x4 in the leading digit
             // makes them 01, Uncertain. Value and label match the Good labelled case above, so
             // the differences in tone, slant and the dropped trailer come from the status alone.
             r.status = 0x408F0000;
             r.value = opc_core::Value{opc_core::Variant{std::int32_t{2}}};
             r.value_label = "Running";
         },
         "Running", items::CellTone::Warn, "", true, false},
        {"Bad is red and struck through", [](ItemRow& r) { r.status = 0x80340000; }, "21.50", items::CellTone::Bad, "", false, true},
    };
    for (const ValueCase& c : cases) {
        ItemRow row = grid_row(1);
        // Set before `make` runs, so that a case could still replace it. It is what turns the
        // Int32 2 into "2.00".
        row.decimals = 2;
        c.make(row);
        const ItemCell cell = cell_of(std::move(row), GridColumnId::Value);
        EXPECT_EQ(cell.text, c.text) << c.name;
        EXPECT_EQ(cell.tone, c.tone) << c.name;
        EXPECT_EQ(cell.trailer, c.trailer) << c.name;
        EXPECT_EQ(cell.italic, c.italic) << c.name;
        EXPECT_EQ(cell.struck, c.struck) << c.name;
    }
}

// What three cells of the same row must show for one status code. An empty `stripe` means that the
// handle cell carries none, as for Good codes.
struct SeverityCase {
    std::uint32_t status;
    std::optional<items::CellTone> stripe;
    std::string_view glyph;
    items::CellTone glyph_tone;
    std::string status_text;
    items::CellTone status_tone;
};

// Severity is read from the top two bits: 0x40... gives 01 for Uncertain and 0x80... gives 10 for
// Bad. 0xC0DE00FF has 11, and it is expected to be treated as Bad too.
TEST(ItemsGridCells, StripeGlyphAndStatusFollowTheSeverity) {
    const SeverityCase cases[] = {
        {0x00000000, std::nullopt, tessel_ui::icons::check_circle_2, items::CellTone::Good, "Good", items::CellTone::Muted},
        // Info bits do not change a Good code's word.
        {0x000004A0, std::nullopt, tessel_ui::icons::check_circle_2, items::CellTone::Good, "Good", items::CellTone::Muted},
        {0x408F0000, items::CellTone::Warn, tessel_ui::icons::alert_triangle, items::CellTone::Warn,
         "Uncertain_NoCommunicationLastUsableValue", items::CellTone::Warn},
        {0x80340000, items::CellTone::Bad, tessel_ui::icons::x_circle, items::CellTone::Bad, "Bad_NodeIdUnknown", items::CellTone::Bad},
        // Codes the table lacks: the severity word and the code without its low 16 bits.
        {0x40AB1234, items::CellTone::Warn, tessel_ui::icons::alert_triangle, items::CellTone::Warn, "Uncertain_0x40AB0000", items::CellTone::Warn},
        {0xC0DE00FF, items::CellTone::Bad, tessel_ui::icons::x_circle, items::CellTone::Bad, "Bad_0xC0DE0000", items::CellTone::Bad},
    };
    for (const SeverityCase& c : cases) {
        ItemRow row = grid_row(7);
        row.status = c.status;
        // All three cells are taken from this one item, so stripe, glyph and status word are
        // checked against the same code.
        const auto item = grid_item(row);
        // The stripe belongs to the handle cell, while the handle's number stays the same whatever
        // the severity.
        const ItemCell handle = cell_of(item, GridColumnId::Handle);
        EXPECT_EQ(handle.text, "7");
        EXPECT_EQ(handle.stripe, c.stripe) << std::hex << c.status;
        const ItemCell glyph = cell_of(item, GridColumnId::Glyph);
        EXPECT_EQ(glyph.glyph, c.glyph) << std::hex << c.status;
        EXPECT_EQ(glyph.tone, c.glyph_tone) << std::hex << c.status;
        // For Good codes the word is muted although the glyph has the Good tone; for the other
        // severities word and glyph share a tone.
        const ItemCell status = cell_of(item, GridColumnId::Status);
        EXPECT_EQ(status.text, c.status_text) << std::hex << c.status;
        EXPECT_EQ(status.tone, c.status_tone) << std::hex << c.status;
    }
}

TEST(ItemsGridCells, TheHandleIsStrongOnlyOnTheSelectedRow) {
    const auto item = grid_item(grid_row(42));
    EXPECT_EQ(cell_of(item, GridColumnId::Handle, opc_ui::live::Guard::None, true).tone, items::CellTone::Text);
    EXPECT_EQ(cell_of(item, GridColumnId::Handle, opc_ui::live::Guard::None, false).tone, items::CellTone::Muted);
}

// `skew_ms` is the source time minus the server time, so a positive value means that the source
// clock runs ahead. `age_ms` and `stale` are given to the item beside the row, not derived from
// its times.
struct SourceTimeCase {
    const char* name;
    std::int64_t skew_ms;
    std::int64_t server_ms;
    std::int64_t age_ms;
    bool stale;
    std::string text;
    items::CellTone tone;
};

// Two separate reasons turn the cell to Warn: a skew of more than 2000 ms in either direction, or
// a held value. The `stale` flag alone decides whether a value counts as held, so an age of
// 300'000 ms without it keeps the plain muted time.
TEST(ItemsGridCells, TheSourceTimeWarnsOfSkewAndOfHeldValues) {
    const std::int64_t server = opc_ui_test::grid_server_ms;
    // A held value drops the milliseconds and adds its age in whole minutes, rounded down: 300'000
    // ms is 5 min, and 172'799'999 ms is 47 h 59 min 59.999 s, shown as "47 h 59 min". That second
    // case has a skew of only 1000 ms, within the limit, so its warning comes from being held.
    const SourceTimeCase cases[] = {
        {"same clock", 0, server, 0, false, "09:23:07.042", items::CellTone::Muted},
        {"2000 ms ahead is fine", 2'000, server, 0, false, "09:23:09.042", items::CellTone::Muted},
        {"2000 ms behind is fine", -2'000, server, 0, false, "09:23:05.042", items::CellTone::Muted},
        {"2001 ms ahead warns", 2'001, server, 0, false, "09:23:09.043", items::CellTone::Warn},
        {"2001 ms behind warns", -2'001, server, 0, false, "09:23:05.041", items::CellTone::Warn},
        // The age is the snapshot's, not worked out again from the clock.
        {"held five minutes", 0, server, 300'000, true, "09:23:07 · 5 min ago", items::CellTone::Warn},
        {"held a little under two days", -1'000, server, 172'799'999, true, "09:23:06 · 47 h 59 min ago", items::CellTone::Warn},
        {"an old value that is not held", 0, server, 300'000, false, "09:23:07.042", items::CellTone::Muted},
    };
    for (const SourceTimeCase& c : cases) {
        ItemRow row = grid_row(1);
        row.server_time_ms = c.server_ms;
        // The cell shows this source time: with a skew of 2'001 ms, 09:23:07.042 becomes
        // 09:23:09.043.
        row.time_ms = c.server_ms + c.skew_ms;
        const ItemCell cell = cell_of(grid_item(row, c.age_ms, c.stale), GridColumnId::SourceTime);
        EXPECT_EQ(cell.text, c.text) << c.name;
        EXPECT_EQ(cell.tone, c.tone) << c.name;
    }
}

// The cell shows the revised interval, and adds a star and the Warn tone when it differs from the
// requested one. The unit follows the size: 500 stays in ms, 1500 reads "1.5 s" and 60'000 reads
// "1 min".
TEST(ItemsGridCells, TheSamplingCellMarksARevisedInterval) {
    struct Case {
        std::uint32_t requested, revised;
        std::string text;
        items::CellTone tone;
    };
    const Case cases[] = {
        {250, 250, "250 ms", items::CellTone::Muted},  // the server kept the request, or has not answered yet
        {250, 500, "500 ms*", items::CellTone::Warn},
        {1000, 1500, "1.5 s*", items::CellTone::Warn},
        {60'000, 60'000, "1 min", items::CellTone::Muted},
    };
    for (const Case& c : cases) {
        ItemRow row = grid_row(1);
        row.requested_ms = c.requested;
        row.revised_ms = c.revised;
        const ItemCell cell = cell_of(std::move(row), GridColumnId::Sampling);
        EXPECT_EQ(cell.text, c.text) << c.requested << " -> " << c.revised;
        EXPECT_EQ(cell.tone, c.tone) << c.requested << " -> " << c.revised;
    }
}

// The pencil needs both a writable item and a connection whose guard is not ReadOnly. LivePlant
// keeps it, so that guard does not count as a ban on writing.
TEST(ItemsGridCells, TheNameShowsItsParentAndThePencilOnlyWhereWritesGo) {
    ItemRow row = grid_row(1, "Setpoint");
    row.owner = "Boiler 2";
    row.writable = 1;
    const auto item = grid_item(row);
    const ItemCell cell = cell_of(item, GridColumnId::Name);
    EXPECT_EQ(cell.text, "Setpoint");
    EXPECT_EQ(cell.tone, items::CellTone::Text);
    EXPECT_EQ(cell.trailer, "Boiler 2");
    EXPECT_TRUE(cell.pencil);
    EXPECT_TRUE(cell_of(item, GridColumnId::Name, opc_ui::live::Guard::LivePlant).pencil);
    EXPECT_FALSE(cell_of(item, GridColumnId::Name, opc_ui::live::Guard::ReadOnly).pencil);
    // The guard is back to None for this check, so the item's own flag is what removes the pencil.
    // A new item is built to carry the edited row.
    row.writable = 0;
    EXPECT_FALSE(cell_of(grid_item(row), GridColumnId::Name).pencil);
}

TEST(ItemsGridCells, UnitTypeAndNodeAreMuted) {
    ItemRow row = grid_row(1);
    // The array is empty on purpose: "Int16[]" has to come from the declared element type, since
    // there is no element to take it from.
    row.value = opc_core::Value{opc_core::VariantArray{opc_core::BuiltinType::Int16, std::vector<opc_core::Variant>{}, {}}};
    const auto item = grid_item(row);
    EXPECT_EQ(cell_of(item, GridColumnId::Unit).text, "\u00b0C");
    EXPECT_EQ(cell_of(item, GridColumnId::Unit).tone, items::CellTone::Muted);
    EXPECT_EQ(cell_of(item, GridColumnId::Type).text, "Int16[]");
    EXPECT_EQ(cell_of(item, GridColumnId::Node).text, "ns=2;s=Plant.Temperature");
    EXPECT_EQ(cell_of(item, GridColumnId::Node).tone, items::CellTone::Muted);
    const auto conn = grid_conn();
    // Calls `item_cell` directly because `cell_of` fixes index notation. In Uri notation the index
    // 2 is replaced by the namespace URI that the connection gives for it, so the same NodeId
    // reads "nsu=urn:plant" in place of "ns=2".
    const ItemCell by_uri =
        opc_ui::items::item_cell(item, GridColumnId::Node, {conn, opc_ui::proto::Notation::Uri, false});
    EXPECT_EQ(by_uri.text, "nsu=urn:plant;s=Plant.Temperature");
}

}  // namespace
