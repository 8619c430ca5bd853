// The items grid drawn in the headless harness: what a row reads, the colours of a Bad row and of
// a lit value, clicks and double clicks (which count only inside the value cell), the selection,
// an empty row list, and sideways scrolling with the header following the body.
#include "items_grid_fixture.hpp"
#include "screen_text.hpp"

#include <opc_ui/items/grid.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using opc_ui::items::GridClicks;
using tessel_ui::Rect;
using tessel_ui::testing::painted_in;

constexpr float header_h = 30;
constexpr float row_h = 24;
// Left edges of the columns at their base widths.
constexpr float name_x = 70, value_x = 340, unit_x = 406, type_x = 904;

float row_top(std::size_t row) { return header_h + row_h * float(row); }
Rect row_band(std::size_t row, float width = 1600) { return Rect({0, row_top(row)}, {width, row_top(row) + row_h}); }
ImVec2 in_row(std::size_t row, float x) { return {x, row_top(row) + row_h / 2}; }

struct GridViewScreen {
    tessel_ui::testing::Harness h;
    std::vector<opc_ui::items::SnapshotItem> items;
    std::vector<std::size_t> rows;
    std::optional<std::size_t> selected;
    std::vector<float> intensities;
    opc_ui::live::ConnSnapshot conn = opc_ui_test::grid_conn();
    GridClicks clicks;

    explicit GridViewScreen(float width = 1600) : h({.display = {width, 400}}) {
        for (std::uint32_t handle : {1u, 2u, 3u}) {
            auto row = opc_ui_test::grid_row(handle, "Temperature");
            row.value_text = "21.50";
            row.owner = "Boiler " + std::to_string(handle);
            items.push_back(opc_ui_test::grid_item(std::move(row)));
        }
        rows = {0, 1, 2};
    }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            clicks = opc_ui::items::grid(ui, rows, items, selected, conn, opc_ui::proto::Notation::Index, intensities);
        };
    }
    void draw() { h.frame(body()); }
    void click(ImVec2 at) { h.click(at, body()); }
    std::string reads(const Rect& area) const { return opc_ui_test::squeezed(h.text_in(area)); }
    // Where the first glyph of `text` lies in a band: the last left edge from which the band still
    // reads as starting with it.
    // Searched within [from, to), in coarse steps first: the edges from which a band starts with a
    // text span more than 4 points.
    std::optional<float> left_of(std::string_view text, float top, float bottom, float from, float to) const {
        const auto starts = [&](float x) { return reads(Rect({x, top}, {10'000, bottom})).starts_with(text); };
        std::optional<float> found;
        for (float x = from; x < to; x += 4)
            if (starts(x)) found = x;
        if (!found) return found;
        for (float x = *found + 1; x < *found + 4; x += 1)
            if (starts(x)) found = x;
        return found;
    }
};

TEST(ItemsGridView, ARowReadsEveryColumnInOrder) {
    GridViewScreen s;
    s.draw();
    s.draw();
    EXPECT_EQ(s.reads(row_band(1)), "2TemperatureBoiler221.50\u00b0CGood09:23:07.042250msDoublens=2;s=Plant.Temperature");
    const std::string header = s.reads(Rect({0, 0}, {1600, header_h}));
    EXPECT_EQ(header, "hdisplaynamevalueunitstatussourcetimesamplingtypenode");
}

TEST(ItemsGridView, ABadRowHasItsStripeAndAStruckValue) {
    GridViewScreen s;
    auto bad = *s.items[1];
    bad.status = 0x80340000;
    s.items[1] = opc_ui_test::grid_item(bad);
    s.draw();
    s.draw();
    const auto& c = s.h.ctx().colours();
    EXPECT_TRUE(painted_in(s.h, c.bad, Rect({0, row_top(1)}, {2, row_top(2)})));
    EXPECT_FALSE(painted_in(s.h, c.bad, Rect({0, row_top(0)}, {2, row_top(1)})));
    EXPECT_TRUE(painted_in(s.h, c.bad.multiply(0.6f), Rect({value_x, row_top(1)}, {unit_x, row_top(2)})));
    EXPECT_NE(s.h.text_in(row_band(1)).find(tessel_ui::icons::x_circle), std::string::npos);
    EXPECT_NE(s.reads(row_band(1)).find("Bad_NodeIdUnknown"), std::string::npos);
}

// The box around every vertex the last frame painted in `colour`; none when it painted none.
std::optional<Rect> painted_box(const tessel_ui::testing::Harness& h, tessel_ui::Colour colour) {
    const ImU32 want = colour.to_imgui();
    std::optional<Rect> box;
    const ImDrawData* data = h.draw_data();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
            if (v.col != want) continue;
            if (!box) box = Rect(v.pos, v.pos);
            box->min = {std::min(box->min.x, v.pos.x), std::min(box->min.y, v.pos.y)};
            box->max = {std::max(box->max.x, v.pos.x), std::max(box->max.y, v.pos.y)};
        }
    return box;
}

TEST(ItemsGridView, ALitValueCellIsTintedByItsIntensity) {
    GridViewScreen s;
    s.intensities = {0, 1, 2.0f / 3};
    s.draw();
    s.draw();
    const auto& c = s.h.ctx().colours();
    const auto tint = [&](float intensity) { return painted_box(s.h, c.accent.multiply(0.16f * intensity)); };
    const auto value_cell = [](std::size_t row) { return Rect({value_x, row_top(row)}, {unit_x, row_top(row + 1)}); };
    EXPECT_EQ(tint(1), value_cell(1)) << "the whole value cell, nothing else";
    EXPECT_EQ(tint(2.0f / 3), value_cell(2));
    EXPECT_FALSE(tint(1.0f / 3));
    s.intensities = {0, 0, 0};
    s.draw();
    EXPECT_FALSE(tint(1));
    EXPECT_FALSE(tint(2.0f / 3));
}

TEST(ItemsGridView, ADoubleClickCountsOnlyInsideTheValueCell) {
    GridViewScreen s;
    s.draw();
    s.click(in_row(2, name_x + 20));
    EXPECT_EQ(s.clicks.clicked, 2u);
    EXPECT_FALSE(s.clicks.double_clicked);
    s.click(in_row(2, name_x + 20));
    EXPECT_EQ(s.clicks.clicked, 2u) << "a double click on the name still selects";
    EXPECT_FALSE(s.clicks.double_clicked) << "but opens nothing";

    s.h.advance(1);
    s.click(in_row(1, value_x + 30));
    s.click(in_row(1, value_x + 30));
    EXPECT_EQ(s.clicks.double_clicked, 1u);
    EXPECT_EQ(s.clicks.clicked, 1u);

    // The cell's edges count as inside.
    s.h.advance(1);
    s.click(in_row(0, value_x));
    s.click(in_row(0, value_x));
    EXPECT_EQ(s.clicks.double_clicked, 0u);
}

TEST(ItemsGridView, TheSelectionFillFollowsTheRowListNotTheItem) {
    GridViewScreen s;
    s.selected = 1;
    s.draw();
    s.draw();
    const auto& c = s.h.ctx().colours();
    EXPECT_TRUE(painted_in(s.h, c.selection_soft, row_band(1)));
    EXPECT_FALSE(painted_in(s.h, c.selection_soft, row_band(0)));
    // The selected item filtered out: the tab passes no selected row and no row is filled.
    s.rows = {0, 2};
    s.selected.reset();
    s.draw();
    s.draw();
    EXPECT_FALSE(painted_in(s.h, c.selection_soft, Rect({0, header_h}, {1600, 400})));
    EXPECT_EQ(s.reads(row_band(1)).substr(0, 1), "3") << "rows keep the list's order";
}

TEST(ItemsGridView, AnEmptyRowListShowsTheHeaderAndTakesNoClick) {
    GridViewScreen s;
    s.rows.clear();
    s.draw();
    s.click(in_row(0, name_x + 20));
    EXPECT_FALSE(s.clicks.clicked);
    EXPECT_EQ(s.reads(Rect({0, header_h}, {1600, 400})), "");
    EXPECT_NE(s.reads(Rect({0, 0}, {1600, header_h})).find("displayname"), std::string::npos);
}

TEST(ItemsGridView, ARowPastTheItemListPaintsNoCells) {
    GridViewScreen s;
    s.rows = {0, 7};
    s.draw();
    s.draw();
    EXPECT_EQ(s.reads(row_band(1)), "");
    EXPECT_NE(s.reads(row_band(0)), "");
}

TEST(ItemsGridView, ThePencilShowsWhenTheNameLeavesRoom) {
    GridViewScreen s;
    s.conn = opc_ui_test::grid_conn();
    auto writable = *s.items[0];
    writable.writable = 1;
    s.items[0] = opc_ui_test::grid_item(writable);
    writable.name = std::string(40, 'W');  // fills the cell: no room for the pencil
    s.items[1] = opc_ui_test::grid_item(writable);
    s.draw();
    s.draw();
    const auto pencil_in = [&](std::size_t row) {
        return s.h.text_in(Rect({name_x, row_top(row)}, {value_x, row_top(row + 1)})).find(tessel_ui::icons::pencil) !=
               std::string::npos;
    };
    EXPECT_TRUE(pencil_in(0));
    EXPECT_FALSE(pencil_in(1));
    EXPECT_FALSE(pencil_in(2)) << "not writable";
    s.conn = opc_ui_test::grid_conn(opc_ui::live::Guard::ReadOnly);
    s.draw();
    EXPECT_FALSE(pencil_in(0)) << "a read-only connection takes no writes";
}

TEST(ItemsGridView, OnlyNodeTakesTheSpareWidth) {
    const auto columns = opc_ui::items::items_grid_columns();
    const auto at = [&](float area) { return tessel_ui::widgets::grid_column_widths(columns, area); };
    const auto wide = at(2000);
    EXPECT_EQ(wide[9], 1016);
    EXPECT_EQ(std::accumulate(wide.begin(), wide.end(), 0.0f), 2000);
    const auto narrow = at(1000);
    EXPECT_EQ(std::accumulate(narrow.begin(), narrow.end(), 0.0f), opc_ui::items::items_grid_width);
}

TEST(ItemsGridView, ANarrowGridScrollsSidewaysWithItsHeader) {
    GridViewScreen s(1000);
    s.draw();
    s.draw();
    // "type" is the last title that fits the window before scrolling.
    // The body can scroll by the width it lacks (1244 - 1000 and the vertical bar's).
    const float from = type_x - 300, to = type_x + 20;
    const auto header_type = [&] { return s.left_of("type", 0, header_h, from, to); };
    const auto cell_type = [&] { return s.left_of("Double", row_top(0), row_top(1), from, to); };
    const auto before = header_type();
    ASSERT_TRUE(before);
    EXPECT_NEAR(*before, type_x + 10, 2);
    EXPECT_NEAR(cell_type().value_or(0), type_x + 10, 2);
    // A sideways wheel over the body, as a touchpad gives it.
    s.h.move_mouse(in_row(1, 500));
    s.draw();
    ImGui::GetIO().MouseWheelH = -20;
    s.draw();
    s.draw();
    const auto after = header_type();
    ASSERT_TRUE(after);
    EXPECT_LT(*after, *before - 100) << "the body scrolled sideways";
    EXPECT_NEAR(*after, cell_type().value_or(0), 2) << "the title stays over its column";
    EXPECT_EQ(s.reads(Rect({*after + 70, row_top(0) + 1}, {1000, row_top(1) - 1})), "ns=2;s=Plant.Temperature")
        << "the node column came into view";
}

}  // namespace
