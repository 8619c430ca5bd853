// The items chart as the user sees it in the headless harness: its empty states, the full page
// (title, legend, mixed-units callout, statistics table) and the series picker beside it with its
// limit of four, its swatches and its list of items that cannot be charted.
#include "chart_fixture.hpp"
#include "screen_text.hpp"

#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_engine::ItemHandle;
using tessel_ui::Rect;
using Handles = std::vector<ItemHandle>;

// The whole area the helpers search. picker_area() and chart_area() cut it in two at the picker's
// left edge.
const Rect screen{{0, 0}, {1400, 900}};

// What the user reads in `area`, line after line, without blanks.
std::string text_of(const opc_ui_test::ChartPage& page, const Rect& area) {
    // Lines are joined with nothing between them, so a sentence that wraps in a narrow panel can
    // still be found as one piece.
    std::string out;
    for (const std::string& line : page.h.text_lines_in(area)) out += opc_ui_test::squeezed(line);
    return out;
}

bool chart_shows(const opc_ui_test::ChartPage& page, const Rect& area, std::string_view text) {
    // The wanted text is squeezed in the same way as the screen's text, so neither blanks nor line
    // breaks in the layout affect the match.
    return text_of(page, area).find(opc_ui_test::squeezed(text)) != std::string::npos;
}

// The picker's panel, found by the check box of one of its rows, and the chart's area beside it.
Rect picker_area(const opc_ui_test::ChartPage& page, std::string_view label) {
    // Needs a frame already drawn with a picker row named `label`. The panel is taken to start 12
    // px left of that row's box and to reach the screen's right edge, over the full height.
    return Rect({page.h.rect(label).min.x - 12, 0}, screen.max);
}
Rect chart_area(const opc_ui_test::ChartPage& page, std::string_view label) {
    // Ends one pixel before the picker so that the two areas do not overlap. For a box at x = 1100
    // the picker starts at 1088 and the chart ends at 1087. Text that stands in both places, such
    // as an item's name, can then be checked separately.
    return Rect(screen.min, {picker_area(page, label).min.x - 1, screen.max.y});
}

// Five numeric items "Item 1" … "Item 5" with a second of samples each; Item 5 has no unit.
void five_items(opc_ui_test::ChartPage& page) {
    // Item h gets the samples h and h + 1, so Item 3 has 3 and 4. The handles match the numbers in
    // the names, which lets the tests write a choice as plain handles.
    for (std::uint32_t h = 1; h <= 5; ++h) {
        auto row = opc_ui_test::chart_row(h, "Item " + std::to_string(h), h == 5 ? "" : "bar");
        row.history = opc_ui_test::samples_every_second({double(h), double(h) + 1});
        page.add(std::move(row));
    }
}

TEST(ChartView, EachStateBeforeTheChartSaysWhatIsMissing) {
    {
        // Each state gets a page of its own, because the choice made while drawing one would carry
        // over to the next.
        opc_ui_test::ChartPage page;
        page.add([] {
            auto text = opc_ui_test::chart_row(1, "Mode");
            text.value = opc_core::Value{opc_core::Variant{opc_core::NullableString{"Auto"}}};
            return text;
        }());
        page.draw();
        EXPECT_TRUE(chart_shows(page, screen, "Nothing to chart")) << text_of(page, screen);
        // The choice must stay unset and not become an empty list. An empty list counts as cleared
        // by the user and would block the default choice once a numeric row arrives.
        EXPECT_FALSE(page.state.chosen) << "nothing to resolve against";
    }
    {
        opc_ui_test::ChartPage page;
        page.add(opc_ui_test::chart_row(1, "Flow"));  // a number, no sample yet
        page.draw();
        EXPECT_TRUE(chart_shows(page, chart_area(page, "Flow"), "Waiting for values")) << text_of(page, screen);
        // Drawing makes the first choice itself: no names were given, so the default picks the
        // only chartable item although it has no sample yet.
        EXPECT_EQ(page.state.chosen, std::optional(Handles{ItemHandle{1}}));
    }
    {
        opc_ui_test::ChartPage page;
        five_items(page);
        // An empty list and not an unset choice. Left unset, the first draw would pick items by
        // default and the "No series" text would not appear.
        page.state.chosen = Handles{};
        page.draw();
        const Rect chart = chart_area(page, "Item 1");
        EXPECT_TRUE(chart_shows(page, chart, "No series")) << text_of(page, chart);
        EXPECT_TRUE(chart_shows(page, chart, "Pick items on the right.")) << text_of(page, chart);
        EXPECT_EQ(page.state.chosen, std::optional(Handles{})) << "cleared stays cleared";
    }
}

TEST(ChartView, TheFullPageNamesItsSeriesAndGivesTheirFigures) {
    opc_ui_test::ChartPage page;
    auto current = opc_ui_test::chart_row(1, "MotorCurrent", "A");
    current.owner = "Pump P-101";
    current.value = opc_core::Value{opc_core::Variant{std::int32_t{14}}};
    // Samples 12, 13 and 17 give min 12, max 17 and an average of 42 / 3 = 14. The "now" column
    // comes from the current value, the Int32 14 set above, and not from the last sample, 17.
    current.history = opc_ui_test::samples_every_second({12, 13, 17});
    page.add(current);
    auto ratio = opc_ui_test::chart_row(2, "Ratio", "");
    ratio.value = opc_core::Value{};  // charted from its samples; no current number
    ratio.history = opc_ui_test::samples_every_second({0.5, 0.3});
    page.add(ratio);
    auto mode = opc_ui_test::chart_row(3, "Mode", "");
    // A Boolean without samples cannot be charted, so this row goes to the picker's lower list and
    // stays out of the "2 of 2" count.
    mode.value = opc_core::Value{opc_core::Variant{true}};
    page.add(mode);
    page.state.chosen = Handles{ItemHandle{1}, ItemHandle{2}};
    page.draw();

    const Rect picker = picker_area(page, "Pump P-101 MotorCurrent");
    const Rect chart = chart_area(page, "Pump P-101 MotorCurrent");
    EXPECT_TRUE(chart_shows(page, chart, "MotorCurrent, Ratio")) << "the title: " << text_of(page, chart);
    EXPECT_TRUE(chart_shows(page, chart, "Pump P-101 MotorCurrent")) << "the legend labels the line with its parent";
    EXPECT_TRUE(chart_shows(page, chart, "(A, Null) share one axis. Pick items with one unit for a readable scale."))
        << text_of(page, chart);
    EXPECT_TRUE(chart_shows(page, picker, "Series 2 of 2")) << "chosen and chartable items: " << text_of(page, picker);
    EXPECT_TRUE(chart_shows(page, picker, "Not charted not numbers Mode Boolean")) << text_of(page, picker);
    EXPECT_TRUE(chart_shows(page, picker, "1 item is Boolean, enumerations, text or arrays and are not charted."))
        << text_of(page, picker);
    EXPECT_TRUE(chart_shows(page, picker, "Up to four series, each one value per second")) << "the footer's note";

    const std::vector<std::string> lines = page.h.text_lines_in(page.h.rect("chart-stats"));
    // Stops here on a wrong count, because the lines below are read by index.
    ASSERT_EQ(lines.size(), 3u) << "the header and one row per series";
    EXPECT_EQ(opc_ui_test::squeezed(lines[0]), "seriesnowminavgmaxunit");
    // Read with blanks this is MotorCurrent, Pump P-101, 14.0, 12.0, 14.0, 17.0, A. The table puts
    // the parent after the name, while the legend and the picker put it before.
    EXPECT_EQ(opc_ui_test::squeezed(lines[1]), "MotorCurrentPumpP-10114.012.014.017.0A");
    EXPECT_EQ(opc_ui_test::squeezed(lines[2]), "Ratio\u20140.30.40.5") << "no current number: a dash; avg 0.375 at 1 decimal";
}

// Follows one page through the limit and back: a click on a fifth box does nothing, its tooltip
// says why, and clearing one series makes the same box work.
TEST(ChartView, AtFourSeriesTheOtherBoxesWaitUntilOneIsCleared) {
    opc_ui_test::ChartPage page;
    five_items(page);
    page.state.chosen = Handles{ItemHandle{1}, ItemHandle{2}, ItemHandle{3}, ItemHandle{4}};
    page.draw();
    page.click("Item 5");
    EXPECT_EQ(page.state.chosen->size(), 4u) << "a fifth series is refused";

    page.h.move_mouse(page.h.rect("Item 5").centre());
    // The tooltip is read only after the pointer has rested on the box for 60 frames, which leaves
    // time for a hover delay to pass.
    for (int i = 0; i < 60; ++i) page.draw();
    EXPECT_EQ(page.h.ctx().tooltip_text(), "Four series at most: clear one first");

    page.click("Item 2");
    EXPECT_EQ(page.state.chosen, std::optional(Handles{ItemHandle{1}, ItemHandle{3}, ItemHandle{4}}));
    // Draws a frame with three series chosen, so that Item 5's box is already enabled when the
    // next click reaches it.
    page.draw();
    page.click("Item 5");
    // Item 5 goes to the end; it does not take the second place that Item 2 left free.
    EXPECT_EQ(page.state.chosen, std::optional(Handles{ItemHandle{1}, ItemHandle{3}, ItemHandle{4}, ItemHandle{5}}))
        << "clearing one re-enabled the others";
}

TEST(ChartView, AChosenItemWhoseRowIsGoneLeavesItsPlaceToAnother) {
    opc_ui_test::ChartPage page;
    five_items(page);
    page.state.chosen = Handles{ItemHandle{1}, ItemHandle{2}, ItemHandle{3}, ItemHandle{9}};  // item 9 was removed
    page.draw();
    // The count is taken from the rows and not from the length of `chosen`: four handles are
    // chosen, but item 9 has no row, so three of the five chartable items are shown.
    EXPECT_TRUE(chart_shows(page, picker_area(page, "Item 1"), "3 of 5"));
    page.click("Item 5");
    // The click drops handle 9 and then appends 5. If the missing item still held a place, the
    // list would be full and the click would be refused.
    EXPECT_EQ(page.state.chosen, std::optional(Handles{ItemHandle{1}, ItemHandle{2}, ItemHandle{3}, ItemHandle{5}}))
        << "three series shown: the box is enabled and does what it shows";
}

TEST(ChartView, TheRightEndOfAPickerRowShowsTheSwatchOrTheUnit) {
    opc_ui_test::ChartPage page;
    five_items(page);
    // Colours go by place in this list and not by handle or row: Item 4 takes the first series
    // colour, Item 2 the second and Item 1 the third.
    page.state.chosen = Handles{ItemHandle{4}, ItemHandle{2}, ItemHandle{1}};
    page.draw();
    // A row's right end: from the box's left edge to the screen's, at the box's height.
    const auto row_end = [&](std::string_view label) {
        const Rect box = page.h.rect(label);
        // Starting one pixel past the item's rect keeps its label out, so the text read here is
        // the unit alone. The 4 px above and below take in whatever stands slightly taller than
        // the box.
        return Rect({box.max.x + 1, box.min.y - 4}, {screen.max.x, box.max.y + 4});
    };
    const auto& dark = tessel_ui::theme::DARK;
    using tessel_ui::testing::painted_in;
    EXPECT_TRUE(painted_in(page.h, dark.series_3, row_end("Item 1"))) << "the third chosen series is #199e70";
    // Item 2 must not carry Item 1's colour, which also shows that the searched strip does not
    // reach into a neighbouring row.
    EXPECT_FALSE(painted_in(page.h, dark.series_3, row_end("Item 2")));
    EXPECT_TRUE(painted_in(page.h, dark.series_2, row_end("Item 2")));
    EXPECT_EQ(opc_ui_test::squeezed(page.h.text_in(row_end("Item 3"))), "bar") << "an item off the chart shows its unit";
    EXPECT_EQ(page.h.text_in(row_end("Item 5")), "") << "an item off the chart without a unit shows nothing";
}

}  // namespace
