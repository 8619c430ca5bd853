// The Items tab over its grid: a click selects the row's item, also under a filter; a double click
// on a writable item's value hands it to the write editor unless the connection is read-only.
#include "items_tab_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using opc_ui::live::Guard;

constexpr float tab_grid_header_h = 30;
constexpr float tab_grid_row_h = 24;
constexpr float tab_grid_name_x = 70;
constexpr float tab_grid_value_x = 340;

struct GridPage : opc_ui_test::ItemsPage {
    GridPage() : opc_ui_test::ItemsPage(tessel_ui::testing::HarnessOptions{.display = {1600, 800}}) {}
    ImVec2 cell(std::size_t row, float x) {
        const tessel_ui::Rect grid = h.rect("items-grid-area");
        return {grid.min.x + x, grid.min.y + tab_grid_header_h + tab_grid_row_h * float(row) + tab_grid_row_h / 2};
    }
    void double_click(ImVec2 at) {
        h.click(at, body());
        h.click(at, body());
    }
};

TEST(ItemsTabGrid, AClickSelectsTheItemOfTheShownRow) {
    GridPage page;
    page.draw();
    ASSERT_GT(page.h.rect("items-grid-area").width(), 0);
    page.h.click(page.cell(2, tab_grid_name_x + 20), page.body());
    EXPECT_EQ(page.view().selected, 2u);

    page.view().filter = "flow";  // only item 1 is shown, in row 0
    page.draw();
    page.h.advance(1);
    page.h.click(page.cell(0, tab_grid_name_x + 20), page.body());
    EXPECT_EQ(page.view().selected, 1u);
}

TEST(ItemsTabGrid, ADoubleClickOnAWritableValueOpensTheWriteOnlyWhereWritesAreAllowed) {
    struct Case {
        Guard guard;
        std::size_t row;
        bool opened;
    };
    // Row 1 is Flow, the writable item; row 2 (Pressure) is not writable.
    for (const Case c : {Case{Guard::None, 1, true}, Case{Guard::LivePlant, 1, true}, Case{Guard::ReadOnly, 1, false},
                         Case{Guard::None, 2, false}}) {
        GridPage page;
        page.conn().guard = c.guard;
        page.draw();
        page.double_click(page.cell(c.row, tab_grid_value_x + 30));
        EXPECT_EQ(page.view().selected, c.row) << "selected in any case";
        EXPECT_EQ(page.ops.write_focus_request.has_value(), c.opened) << int(c.guard) << " row " << c.row;
        if (c.opened) {
            EXPECT_EQ(page.ops.write_focus_request->profile, "plc");
            EXPECT_EQ(page.ops.write_focus_request->node, page.sub().items[c.row]->node);
        }
    }
}

}  // namespace
