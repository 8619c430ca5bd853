// The rich grid and the plain grid through harness frames: column widths, row virtualisation,
// clicks, double clicks, context menus and the pinned column.
#include "widget_support.hpp"

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::widgets;
using tessel_ui::testing::Harness;

// Drives the rich and plain grids frame by frame and checks what they draw and report. rich and
// plain return a frame body that draws a grid and records into a run object, which must outlive
// the frames it is used in. Drawn rows and default colours are cleared at the start of a frame,
// while clicks are kept until a new run object is made. Tests usually draw one frame to lay the
// grid out, then click at a point worked out from the header and row heights. The grids share one
// harness, so SetUp parks the pointer and scrolls the rich test grid back to the top.
constexpr float header = 30;
// Unscrolled, row r starts at header + r * row_h: row 3 covers 102 to 126. The click positions
// below rely on both numbers matching the widgets.
constexpr float row_h = 24;

// The widths add up to 900. The last flag marks a column that may grow, here Topic and Payload.
std::vector<GridColumn> five_columns() {
    return {{"Time", std::nullopt, 180, false, false}, {"Source", std::nullopt, 170, false, false},
            {"Topic", std::nullopt, 190, false, true},  {"Size", "bytes", 160, true, false},
            {"Payload", std::nullopt, 200, false, true}};
}

TEST(GridWidths, FlexibleColumnsShareTheSpareWidthOnly) {
    const auto cols = five_columns();
    // 100 points are spare, split evenly: 190 + 50 and 200 + 50.
    EXPECT_EQ(grid_column_widths(cols, 1000), (std::vector<float>{180, 170, 240, 160, 250}));
    // 800 is less than the 900 needed, so nothing shrinks and the columns run past the view.
    EXPECT_EQ(grid_column_widths(cols, 800), (std::vector<float>{180, 170, 190, 160, 200}));
    std::vector<GridColumn> fixed = {{"A", {}, 100, false, false}, {"B", {}, 50, false, false}};
    // With no flexible column the spare 850 points stay unused.
    EXPECT_EQ(grid_column_widths(fixed, 1000), (std::vector<float>{100, 50}));
}

TEST(GridWidths, VisibleRowsFollowTheScrollOffset) {
    EXPECT_EQ(grid_visible_rows(0, 100, 1000).first, 0u);
    // The arguments are the top and bottom of the view, and end is one past the last row: 100 / 24
    // is 4.17, so the cut fifth row counts.
    EXPECT_EQ(grid_visible_rows(0, 100, 1000).end, 5u);
    // 30 / 24 is 1.25 and 60 / 24 is 2.5, so rows 1 and 2 are in view, both cut.
    EXPECT_EQ(grid_visible_rows(30, 60, 1000).first, 1u);
    EXPECT_EQ(grid_visible_rows(30, 60, 1000).end, 3u);
    EXPECT_EQ(grid_visible_rows(0, 100, 2).end, 2u);
    // An offset far past the end is held to the row count, so first never points beyond the data.
    EXPECT_EQ(grid_visible_rows(1e9f, 2e9f, 10).first, 10u);
}

class Grids : public widget_test::SharedHarness {
protected:
    void SetUp() override {
        // The pointer goes outside the screen before anything is drawn, so no grid starts a test
        // hovered.
        h().move_mouse({-100, -100});
        h().frame([](Ui&) {});
        // Back to the top: the scroll offset lives in the toolkit between tests.
        RichRun top;
        // Only the grid with the id "test-grid" is reset; the other tests use ids, and so scroll
        // offsets, of their own.
        h().frame(rich(100000, top, 0));
    }

    // One rich grid of `rows` rows filling the screen; collects the rows whose cells were drawn.
    struct RichRun {
        // Rows and cells describe the latest frame alone.
        std::set<std::size_t> rows_drawn;
        std::size_t cells = 0;
        // Gathered over frames: a click takes several, and the report may come in any one of them.
        GridOutput out;
    };
    // run is held by reference, and scroll_to is asked for again in each frame the returned body
    // draws.
    static std::function<void(Ui&)> rich(std::size_t rows, RichRun& run, std::optional<std::size_t> scroll_to = {},
                                         std::optional<Rect> rect = {}) {
        return [rows, &run, scroll_to, rect](Ui& ui) {
            run.rows_drawn.clear();
            run.cells = 0;
            const auto cols = five_columns();
            const auto body = [&](Ui& u) {
                const Id id = Id::global("test-grid");
                GridOutput o = rich_grid::show(u, id, id.with("scroll"), cols, rows, std::nullopt, scroll_to, nullptr,
                                               [&](Ui&, const rich_grid::CellContext& cell) {
                                                   run.rows_drawn.insert(cell.row);
                                                   ++run.cells;
                                                   rich_grid::cell_text(cell, u.fonts(), "x", FontId::monospace(12),
                                                                        u.colours().text);
                                               });
                // Copied only when set, so a later frame without a click does not wipe an earlier
                // report.
                if (o.hovered) run.out.hovered = o.hovered;
                if (o.clicked) run.out.clicked = o.clicked;
                if (o.secondary_clicked) run.out.secondary_clicked = o.secondary_clicked;
                if (o.double_clicked) run.out.double_clicked = o.double_clicked;
                // The column field serves as a marker here: 1 means both reports came in one
                // frame, not that column 1 was hit.
                if (o.clicked && o.double_clicked) run.out.double_clicked_column = 1;  // both in one frame
            };
            if (rect) ui.child(*rect, body);
            else body(ui);
        };
    }
};

TEST_F(Grids, RowsDrawnPerFrameAreBoundedByTheView) {
    // 800 points high: a 770-point body holds at most 33 rows (32 whole and one cut).
    const std::size_t bound = std::size_t(std::ceil((800 - header) / row_h)) + 1;
    // 770 / 24 is 32.08, so bound is 34 and 32 to 34 rows pass, for a hundred rows as for a
    // hundred thousand.
    for (std::size_t rows : {std::size_t(100), std::size_t(100000)}) {
        RichRun run;
        h().frame(rich(rows, run));
        h().frame(rich(rows, run));
        EXPECT_LE(run.rows_drawn.size(), bound) << rows;
        EXPECT_GE(run.rows_drawn.size(), bound - 2) << rows;
        // The set is ordered, so its first element is the topmost row drawn.
        EXPECT_EQ(*run.rows_drawn.begin(), 0u);
        // Only cells in view: all five columns fit the 1280-point screen.
        EXPECT_EQ(run.cells, run.rows_drawn.size() * 5);
    }
}

TEST_F(Grids, ScrollingToARowDrawsOnlyItsNeighbourhood) {
    RichRun run;
    h().frame(rich(100000, run));
    // The request is made for one frame only. The next frame makes none, so finding row 50000
    // there shows that the offset is kept.
    h().frame(rich(100000, run, 50000));
    h().frame(rich(100000, run));
    ASSERT_FALSE(run.rows_drawn.empty());
    EXPECT_TRUE(run.rows_drawn.contains(50000));
    EXPECT_LE(run.rows_drawn.size(), 34u);
    EXPECT_GT(*run.rows_drawn.begin(), 49900u);
    // A row at or past the count is ignored.
    h().frame(rich(100000, run, 100000));
    h().frame(rich(100000, run));
    EXPECT_TRUE(run.rows_drawn.contains(50000));
}

TEST_F(Grids, AGridTwentyPointsHighHasAHeaderAndNoBody) {
    RichRun run;
    // 20 points is less than the 30-point header, so no height is left for rows and the cell
    // callback must not run.
    h().frame(rich(100, run, std::nullopt, Rect({0, 0}, {600, 20})));
    h().frame(rich(100, run, std::nullopt, Rect({0, 0}, {600, 20})));
    EXPECT_EQ(run.cells, 0u);
}

TEST_F(Grids, ClicksReportTheRow) {
    RichRun run;
    h().frame(rich(100, run));
    // y is 112, inside row 3.
    h().click({300, header + 3 * row_h + 10}, rich(100, run));
    EXPECT_EQ(run.out.clicked, 3u);
    EXPECT_EQ(run.out.hovered, 3u);
    EXPECT_FALSE(run.out.double_clicked);
    // A fresh run, because the first still holds clicked = 3 and would hide whether the secondary
    // click also reports a plain one.
    RichRun second;
    h().advance(1);
    h().frame(rich(100, second));
    h().click({300, header + 5 * row_h + 10}, rich(100, second), 1);
    EXPECT_EQ(second.out.secondary_clicked, 5u);
    EXPECT_FALSE(second.out.clicked);
}

TEST_F(Grids, AButtonInACellTakesTheClickFromItsRow) {
    std::optional<std::size_t> pressed;
    GridOutput out;
    const auto draw = [&](Ui& ui) {
        const auto cols = five_columns();
        const Id id = Id::global("button-grid");
        const GridOutput o = rich_grid::show(ui, id, id.with("scroll"), cols, 10, std::nullopt, std::nullopt, nullptr,
                                             [&](Ui& body, const rich_grid::CellContext& cell) {
                                                 // The button is drawn in column 0 only, which leaves
                                                 // the other cells of the row to the row itself.
                                                 if (cell.column == 0 && rich_grid::button_cell(body, cell, "Add").clicked)
                                                     pressed = cell.row;
                                             });
        if (o.clicked) out.clicked = o.clicked;
    };
    h().frame(draw);
    // x 20 is in the first column and y 90 is the middle of row 2.
    h().click({20, header + 2 * row_h + 12}, draw);
    EXPECT_EQ(pressed, 2u);
    EXPECT_FALSE(out.clicked) << "the click was the button's";
    // draw only ever sets pressed, so it must be emptied for the next check to mean anything.
    pressed.reset();
    h().advance(1);
    // x 400 falls in the third column. out.clicked was empty until now, so the 4 can only come
    // from this click.
    h().click({400, header + 4 * row_h + 12}, draw);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(out.clicked, 4u) << "beside the button the row still takes the click";
}

TEST_F(Grids, AClickThatIsPartOfADoubleClickReportsBoth) {
    RichRun run;
    // Puts time between these clicks and those of an earlier test, which could otherwise pair with
    // the first one.
    h().advance(1);
    h().frame(rich(100, run));
    h().click({300, header + 2 * row_h + 10}, rich(100, run));
    EXPECT_FALSE(run.out.double_clicked);
    // Same place and no advance in between, so the two clicks make a double click.
    h().click({300, header + 2 * row_h + 10}, rich(100, run));
    EXPECT_EQ(run.out.double_clicked, 2u);
    EXPECT_EQ(run.out.double_clicked_column, 1u) << "clicked and double_clicked in the same frame";
}

// --- Plain grid ---------------------------------------------------------------------------------

struct PlainRun {
    GridOutput out;
    // Refilled each frame, with the colour as the grid hands it over.
    std::vector<std::pair<std::size_t, Colour>> pinned_defaults;  // row, default text colour of column 0
    // Set by the menu callback alone, so it stays empty while no menu is drawn.
    std::optional<std::size_t> menu_row;
};

std::function<void(Ui&)> plain(PlainRun& run, bool pinned, std::optional<std::size_t> selected = {}) {
    return [&run, pinned, selected](Ui& ui) {
        run.pinned_defaults.clear();
        const std::vector<GridColumn> cols = {{"Name", {}, 200, false, false}, {"Value", {}, 150, true, false}};
        const Id id = Id::global("test-plain");
        GridOutput o = grid::show(
            ui, id, id.with("scroll"), cols, 50, selected, std::nullopt, pinned,
            [&](std::size_t row, std::size_t col, grid::GridCell& cell) {
                // Read before the callback changes the cell, so this is the grid's own default.
                if (col == 0) run.pinned_defaults.emplace_back(row, cell.text_colour);
                cell.text = col == 0 ? "name" : "42";
            },
            [&](Ui& menu, std::size_t row) {
                run.menu_row = row;
                menu_item(menu, std::nullopt, "Copy row", std::nullopt, false, true, 0);
            });
        if (o.clicked) run.out.clicked = o.clicked;
        if (o.double_clicked) {
            run.out.double_clicked = o.double_clicked;
            run.out.double_clicked_column = o.double_clicked_column;
        }
    };
}

TEST_F(Grids, PlainGridDoubleClickNamesTheCell) {
    struct Case {
        float x;
        std::size_t column;
    };
    // The columns end at 200 and 350. A double click at 900 still names column 1: the last column
    // answers for the empty space beside it.
    for (const Case k : {Case{50, 0}, Case{250, 1}, Case{900, 1} /* right of the last column */}) {
        PlainRun run;
        // Keeps a case's two clicks from pairing with those of the case before.
        h().advance(1);
        h().frame(plain(run, false));
        h().click({k.x, header + 4 * row_h + 8}, plain(run, false));
        h().click({k.x, header + 4 * row_h + 8}, plain(run, false));
        EXPECT_EQ(run.out.double_clicked, 4u) << k.x;
        EXPECT_EQ(run.out.double_clicked_column, k.column) << k.x;
    }
}

TEST_F(Grids, PinnedColumnTakesMutedTextExceptOnTheSelectedRow) {
    PlainRun run;
    h().frame(plain(run, true, 2));
    ASSERT_FALSE(run.pinned_defaults.empty());
    for (const auto& [row, colour] : run.pinned_defaults)
        EXPECT_EQ(colour, row == 2 ? theme::DARK.text : theme::DARK.text_muted) << row;
    PlainRun unpinned;
    h().frame(plain(unpinned, false, 2));
    // The same column without pinning has the normal colour in all rows, so the muting comes from
    // pinning and not from being first.
    for (const auto& [row, colour] : unpinned.pinned_defaults) EXPECT_EQ(colour, theme::DARK.text) << row;
}

// Scrolled sideways, every title stays over its own column, the pinned one over the first: the
// title of the second column starts where its cells do, as it does unscrolled.
TEST_F(Grids, APinnedGridScrolledSidewaysKeepsEachTitleOverItsColumn) {
    // 550 points of columns in a view 300 wide leave room to scroll sideways. "R" occurs only in
    // the second title and "N" only in the first, so a glyph search can't hit the wrong one.
    const std::vector<GridColumn> cols = {
        {"Name", {}, 100, false, false}, {"Raw", {}, 150, false, false}, {"Value", {}, 150, false, false},
        {"Unit", {}, 150, false, false}};
    const auto draw = [&](bool pinned) {
        return [&cols, pinned](Ui& ui) {
            ui.child(Rect({0, 0}, {300, 400}), [&](Ui& u) {
                // Separate ids keep the pinned grid's scroll offset away from the plain one's.
                const Id id = Id::global(pinned ? "test-pinned-wide" : "test-plain-wide");
                // Only column 1 has an "r" in its cells.
                grid::show(u, id, id.with("scroll"), cols, 20, std::nullopt, std::nullopt, pinned,
                           [](std::size_t, std::size_t col, grid::GridCell& cell) { cell.text = col == 1 ? "raw" : "-"; },
                           nullptr);
            });
        };
    };
    // The left edge, to the point, of the first glyph `glyph` drawn between y0 and y1.
    const auto left_of = [&](std::string_view glyph, float y0, float y1) -> std::optional<float> {
        // Strips of 10 points are searched first and only a strip holding the glyph is walked
        // point by point, which saves most of the 300 lookups.
        for (float strip = 0; strip < 300; strip += 10) {
            if (h().text_in(Rect({strip, y0}, {strip + 10, y1})).find(glyph) == std::string::npos) continue;
            for (float x = strip; x < strip + 10; x += 1)
                if (h().text_in(Rect({x, y0}, {x + 1, y1})) == glyph) return x;
        }
        return std::nullopt;
    };
    const auto title_and_cell = [&] {
        const auto title = left_of("R", 0, header - 1), cell = left_of("r", header, header + row_h);
        EXPECT_TRUE(title && cell) << "the second column is out of view";
        // A missing glyph gives a distance no comparison can accept, on top of the failure above.
        return title && cell ? *title - *cell : 1e9f;
    };
    h().frame(draw(false));
    // The plain, unscrolled grid sets the distance from title to cell that the pinned one must
    // keep.
    const float unscrolled = title_and_cell();
    const auto name_title = left_of("N", 0, header - 1);
    ASSERT_TRUE(name_title);

    // ImGui sends the wheel to the window under the pointer, so the pointer must be over the grid,
    // and the grid drawn once, before the wheel turns.
    h().move_mouse({150, 200});
    h().frame(draw(true));
    const auto before = left_of("r", header, header + row_h);
    // A negative value scrolls right, moving the cells left. ImGui clears it when the frame ends,
    // so the second frame adds no further scrolling.
    ImGui::GetIO().MouseWheelH = -1;
    h().frame(draw(true));
    h().frame(draw(true));
    const auto cell = left_of("r", header, header + row_h);
    ASSERT_TRUE(before && cell);
    // Without real movement the two checks below would pass and prove nothing.
    ASSERT_LT(*cell, *before) << "the grid did not scroll sideways";
    // left_of works in whole points, hence the tolerance of one.
    EXPECT_NEAR(title_and_cell(), unscrolled, 1.0f);
    EXPECT_EQ(left_of("N", 0, header - 1), name_title) << "the pinned title stays where it was";
}

TEST_F(Grids, SecondaryClickOpensTheRowsContextMenu) {
    PlainRun run;
    h().advance(1);
    h().frame(plain(run, false));
    // The last argument picks the secondary button; y is 182, inside row 6.
    h().click({100, header + 6 * row_h + 8}, plain(run, false), 1);
    h().frame(plain(run, false));
    h().frame(plain(run, false));
    // The row reaches the menu callback as its argument, so this shows that the menu knows which
    // row was clicked.
    EXPECT_EQ(run.menu_row, 6u);
    EXPECT_TRUE(h().item("Copy row").has_value());
}

}  // namespace
