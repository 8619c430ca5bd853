// The Items tab over its grid: a click selects the row's item, also under a filter, and the
// inspector stays on that item while others come and go; a double click on a writable item's value
// hands it to the write editor unless the connection is read-only.
#include "items_tab_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using opc_ui::state::ViewKey;
using opc_ui::action::OpenView;
using opc_ui::live::Guard;

// The grid's layout in pixels, repeated here for aiming clicks. If the header height, row height
// or columns of the grid change, these have to follow, or the clicks land in another cell.
constexpr float tab_grid_header_h = 30;
constexpr float tab_grid_row_h = 24;
constexpr float tab_grid_name_x = 70;
constexpr float tab_grid_value_x = 340;

struct GridPage : opc_ui_test::ItemsPage {
    GridPage() : opc_ui_test::ItemsPage(tessel_ui::testing::HarnessOptions{.display = {1600, 800}}) {}
    // Gives the point at height middle of a shown row, x pixels from the grid's left edge. For row
    // 2 that is 30 + 24 * 2 + 12 = 90 below the grid's top. The row counts what is shown, so a
    // filter changes which item it hits. The page must have been drawn before, as the rectangle
    // comes from the harness.
    ImVec2 cell(std::size_t row, float x) {
        const tessel_ui::Rect grid = h.rect("items-grid-area");
        return {grid.min.x + x, grid.min.y + tab_grid_header_h + tab_grid_row_h * float(row) + tab_grid_row_h / 2};
    }
    // No time is advanced between the clicks, so they count as a pair.
    void double_click(ImVec2 at) {
        h.click(at, body());
        h.click(at, body());
    }
};

TEST(ItemsTabGrid, AClickSelectsTheItemOfTheShownRow) {
    GridPage page;
    page.draw();
    // Without a drawn grid the positions computed below would mean nothing.
    ASSERT_GT(page.h.rect("items-grid-area").width(), 0);
    page.h.click(page.cell(2, tab_grid_name_x + 20), page.body());
    EXPECT_EQ(page.view().selected, page.sub().items[2]->handle);

    page.view().filter = "flow";  // only item 1 is shown, in row 0
    page.draw();
    // Lets time pass, so the next click stands on its own.
    page.h.advance(1);
    page.h.click(page.cell(0, tab_grid_name_x + 20), page.body());
    // Shown row 0 has to be led back to index 1 of the snapshot.
    EXPECT_EQ(page.view().selected, page.sub().items[1]->handle);
}

TEST(ItemsTabGrid, TheInspectorStaysOnTheClickedItemWhileOthersComeAndGo) {
    using Items = std::vector<opc_ui::items::SnapshotItem>;
    struct Case {
        const char* change;
        void (*apply)(Items&);
        const char* inspected;
    };
    // Dropping the first item moves Pressure from index 2 to 1, and putting one first moves it to
    // 3; the inspector must follow the item, not the index. Once Pressure itself is gone, the
    // inspector falls back to the first item, Line.Temp.
    const Case cases[] = {
        {"the first item dropped", [](Items& items) { items.erase(items.begin()); }, "ns=2;i=5001"},
        {"an item put first",
         [](Items& items) {
             items.insert(items.begin(), opc_ui_test::snapshot_item({.handle = 31, .name = "Speed", .node = {2, std::string("Line.Speed")}}));
         },
         "ns=2;i=5001"},
        {"the clicked item dropped", [](Items& items) { items.erase(items.begin() + 2); }, "ns=2;s=Line.Temp"},
    };
    for (const Case& c : cases) {
        GridPage page;
        // A fourth item, so that index 2 is still filled after Pressure is dropped: an inspector
        // that kept the index would open Line.Level and fail the last case.
        page.sub().items.push_back(opc_ui_test::snapshot_item({.handle = 30, .name = "Level", .node = {2, std::string("Line.Level")}}));
        page.draw();
        page.h.click(page.cell(2, tab_grid_name_x + 20), page.body());  // Pressure
        c.apply(page.sub().items);
        page.draw();
        page.click("Open node");
        const auto opened = page.queued<OpenView>();
        ASSERT_EQ(opened.size(), 1u) << c.change;
        const auto* node = opened[0].view.as<ViewKey::Node>();
        ASSERT_TRUE(node) << c.change;
        EXPECT_EQ(node->node, c.inspected) << c.change;
    }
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
        // Only ReadOnly holds the write back; LivePlant still lets the editor open.
        page.conn().guard = c.guard;
        page.draw();
        page.double_click(page.cell(c.row, tab_grid_value_x + 30));
        EXPECT_EQ(page.view().selected, page.sub().items[c.row]->handle) << "selected in any case";
        // The request to write is an optional in the page's ops, not an action in the queue.
        EXPECT_EQ(page.ops.write_focus_request.has_value(), c.opened) << int(c.guard) << " row " << c.row;
        if (c.opened) {
            EXPECT_EQ(page.ops.write_focus_request->profile, "plc");
            EXPECT_EQ(page.ops.write_focus_request->node, page.sub().items[c.row]->node);
        }
    }
}

}  // namespace
