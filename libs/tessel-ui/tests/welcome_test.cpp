// The welcome page through harness frames: its wide and narrow layouts, the footer's columns, row
// clicks, disabled rows and the scrolling of a page taller than its area.
#include "widget_support.hpp"

#include <tessel_ui/chrome/welcome.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using tessel_ui::testing::HarnessOptions;
using namespace tessel_ui::chrome::welcome;
namespace theme = tessel_ui::theme;
using widget_test::painted;

// Checks the welcome page on two levels. compute_layout and layout_footer are called directly and
// their numbers compared, while the whole page is drawn through Page in harness frames and its
// rows are found by their labels. Page::draw serves as the frame body: it fills a WelcomePage,
// shows it and keeps the output, so a test can click and then look at what was reported. Tests at
// the default size use the suite's shared harness; those that need another window size build their
// own.
struct LayoutCase {
    const char* name;
    std::size_t a, b;
    float window;
    WelcomeLayout want;
};

// Available width 1000 (content 760), footer 30.
const LayoutCase layout_cases[] = {
    {"wide_at_960", 3, 2, 960, {760, 48, 356, 3 * 34, 30 + 47.25f + 48 + 25.4f + 102 + 48 + 17, true}},
    {"narrow_at_959", 3, 2, 959,
     {760, 28, 760, 5 * 34 + 28 + 25.4f, 30 + 47.25f + 28 + 25.4f + 5 * 34 + 28 + 25.4f + 28 + 17, false}},
    {"empty_connect_counts_one_row_wide", 0, 0, 1200, {760, 48, 356, 34, 30 + 47.25f + 48 + 25.4f + 34 + 48 + 17, true}},
    {"empty_connect_counts_one_row_narrow", 2, 0, 800,
     {760, 28, 760, 3 * 34 + 28 + 25.4f, 30 + 47.25f + 28 + 25.4f + 3 * 34 + 28 + 25.4f + 28 + 17, false}},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The window decides between wide and narrow, not the available 1000: 960 is wide, 959 is not.
// Wide, the columns are (760 - 48) / 2 = 356 and the longer list sets the height, 3 * 34 = 102,
// for a total of 317.65. Narrow, the lists stack to 5 * 34 + 28 + 25.4 = 223.4, for a total of
// 399.05. An empty second list still counts as one row.
TEST_P(Layout, FromCountsAndWidths) {
    const LayoutCase& t = GetParam();
    const WelcomeLayout l = compute_layout(t.a, t.b, 1000, t.window, 30);
    EXPECT_FLOAT_EQ(l.content_width, t.want.content_width);
    EXPECT_FLOAT_EQ(l.gap, t.want.gap);
    EXPECT_FLOAT_EQ(l.column_width, t.want.column_width);
    EXPECT_FLOAT_EQ(l.list_height, t.want.list_height);
    // The total is a sum of many fractions whose rounding can add up, so it gets a tolerance where
    // the other fields are compared as floats.
    EXPECT_NEAR(l.total_height, t.want.total_height, 0.01f);
    EXPECT_EQ(l.wide, t.want.wide);
}

// The case name becomes part of the test name, where GoogleTest takes only letters, digits and
// underscores, and has to be unique in the table.
INSTANTIATE_TEST_SUITE_P(Cases, Layout, ::testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WelcomeLayoutWidth, NarrowAreaLeavesNoNegativeWidth) {
    // The content is the available width less 48, held between 0 and 760: 30 - 48 would be
    // negative and gives 0, 500 gives 452, and the 1000 of the table stops at 760.
    EXPECT_FLOAT_EQ(compute_layout(1, 1, 30, 1280, 0).content_width, 0);
    EXPECT_FLOAT_EQ(compute_layout(1, 1, 500, 1280, 0).content_width, 452);
}

const WelcomeHint short_hints[] = {
    {icons::search, "Ctrl+K commands"}, {icons::folder, "Open a project"}, {icons::info, "Docs"}};

// The resting pointer matters here: a row left hovered by the test before would paint the hover
// colour that some tests look for.
class Welcome : public widget_test::RestingHarness {};

TEST_F(Welcome, WideFooterKeepsNaturalWidthsAndSharesTheRest) {
    const FooterLayout f = layout_footer(fonts(), c(), short_hints, 760, true);
    // The loop below reads three hints, so a wrong count has to end the test here.
    ASSERT_EQ(f.count, 3u);
    float natural[3];
    for (int i = 0; i < 3; ++i) {
        // A wrap width of 1e9 never forces a break, which gives the width of the text on one row.
        natural[i] = footer_text(fonts(), c(), short_hints[i].text, 1e9f)->size.x;
        EXPECT_EQ(f.hints[i].text->rows.size(), 1u) << "not wrapped";
    }
    // Each column takes 18 plus its text, and the room left over is split evenly between the two
    // gaps. With texts of 400 in all, each gap would be (760 - 3 * 18 - 400) / 2 = 153.
    const float gap1 = f.hints[1].x - (f.hints[0].x + natural[0] + 18);
    const float gap2 = f.hints[2].x - (f.hints[1].x + natural[1] + 18);
    EXPECT_NEAR(gap1, gap2, 0.01f);
    EXPECT_GE(gap1, 18);
    EXPECT_NEAR(f.hints[2].x + natural[2] + 18 + 0, 760, 0.05f) << "the last column ends at the content edge";
    EXPECT_FLOAT_EQ(f.height, f.hints[0].text->size.y);
}

TEST_F(Welcome, FootersWrapWhenTheRoomIsShort) {
    const WelcomeHint long_hints[] = {{icons::search, "Press Ctrl+K to search every command of the workbench"},
                                      {icons::folder, "Projects keep connections, tags and recordings together"},
                                      {icons::info, "Read the guide"}};
    const FooterLayout wide = layout_footer(fonts(), c(), long_hints, 500, true);
    EXPECT_GT(wide.hints[0].text->rows.size(), 1u);
    EXPECT_EQ(wide.hints[2].text->rows.size(), 1u) << "a short hint still fits on one row";
    EXPECT_GE(wide.hints[1].x - wide.hints[0].x, 18);
    const FooterLayout narrow = layout_footer(fonts(), c(), long_hints, 300, false);
    float sum = 0;
    for (const auto& hint : narrow.hints) {
        EXPECT_FLOAT_EQ(hint.x, 0);
        // 18 of the 300 are set aside beside the text, so it has to wrap within 282.
        EXPECT_LE(hint.text->size.x, 300 - 18 + 0.01f);
        sum += hint.text->size.y;
    }
    EXPECT_FLOAT_EQ(narrow.hints[1].y, narrow.hints[0].text->size.y + 12);
    // Three stacked hints have two spaces of 12 between them, hence the 24.
    EXPECT_FLOAT_EQ(narrow.height, sum + 24);
}

struct Page {
    std::vector<WelcomeItem> start{
        {.icon = icons::plus, .trail_kind = Trail::KeyCap, .trail_text = "Ctrl+N", .label = "New connection"},
        {.icon = icons::folder, .trail_kind = Trail::Muted, .trail_text = "~/plant", .label = "Open project"},
        {.icon = icons::download, .label = "Import", .enabled = false},
    };
    // The spinner on this row is what the check of the sleep budget depends on.
    std::vector<WelcomeItem> connect{
        {.icon_kind = ItemIcon::LetterTile, .tile_colour = Colour::rgb(0x4fa25a), .icon = "PL",
         .trail_kind = Trail::Spinner, .label = "PLC main"},
    };
    WelcomeOutput last;
    std::vector<WelcomeOutput> clicks;
    void draw(Ui& ui) {
        WelcomePage page;
        page.title = "Halvex";
        page.subtitle = "Industrial networks workbench";
        page.start = start;
        page.connect = connect;
        page.connect_empty = "No saved connections yet.";
        page.footer = short_hints;
        last = show(ui, page);
        // start and connect hold a row index or nothing, so a click on row 0 is recorded too.
        // Frames without a click leave the list alone, while last is replaced by every draw.
        if (last.start || last.connect) clicks.push_back(last);
    }
};

TEST_F(Welcome, RowsReportClicksAndDisabledRowsDoNot) {
    Page p;
    auto body = [&](Ui& ui) { p.draw(ui); };
    h().frame(body);
    const Rect open = h().rect("Open project");
    const Rect plc = h().rect("PLC main");
    EXPECT_FLOAT_EQ(open.height(), 34);
    EXPECT_FLOAT_EQ(plc.min.y, h().rect("New connection").min.y) << "wide: the columns side by side";
    EXPECT_GT(plc.min.x, open.max.x);
    // Import comes right after Open project, so a distance of one row height means that rows touch
    // without a gap.
    EXPECT_FLOAT_EQ(h().rect("Import").min.y - open.min.y, 34);
    h().click(open.centre(), body);
    ASSERT_EQ(p.clicks.size(), 1u);
    EXPECT_EQ(p.clicks[0].start, 1u);
    EXPECT_FALSE(p.clicks[0].connect);
    h().click(plc.centre(), body);
    ASSERT_EQ(p.clicks.size(), 2u);
    EXPECT_EQ(p.clicks[1].connect, 0u);
    // The click leaves the pointer on the row, so the last frame still shows it hovered.
    EXPECT_TRUE(painted(h(), c().faint)) << "hovered row";
    // The disabled row: no highlight, no click, drawn at 45 %.
    h().click(h().rect("Import").centre(), body);
    EXPECT_EQ(p.clicks.size(), 2u);
    EXPECT_FALSE(painted(h(), c().faint));
    EXPECT_TRUE(painted(h(), c().text, 0.45f));
    EXPECT_TRUE(painted(h(), c().link, 0.45f));
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    // The spinner of the connecting row keeps frames coming.
    const auto budget = h().scheduler().sleep_budget(h().now());
    // An empty budget has to stop the test before it is read. A count of zero means no sleep
    // before the next frame.
    ASSERT_TRUE(budget);
    EXPECT_EQ(budget->count(), 0);
}

TEST_F(Welcome, EmptyConnectShowsTheNote) {
    Page p;
    // Without rows the page shows connect_empty in the place of the list, the state for which the
    // layout table reserves one row of 34.
    p.connect.clear();
    h().frame([&](Ui& ui) { p.draw(ui); });
    EXPECT_TRUE(painted(h(), c().text_muted)) << "the note";
}

TEST_F(Welcome, NarrowWindowStacksTheLists) {
    // 959 is one point under the width at which the page turns wide.
    Harness narrow(HarnessOptions{.display = {959, 900}});
    Page p;
    narrow.frame([&](Ui& ui) { p.draw(ui); });
    const Rect import = narrow.rect("Import");
    const Rect plc = narrow.rect("PLC main");
    EXPECT_FLOAT_EQ(plc.min.x, import.min.x);
    // Import is the last row of the first list and PLC main the first of the second. Between their
    // tops lie Import's own 34, the gap of 28 and the 25.4 above a list's rows, 87.4 in all.
    EXPECT_NEAR(plc.min.y - import.min.y, 34 + 28 + 25.4f, 0.01f);
    EXPECT_FLOAT_EQ(import.width(), 760 + 20) << "one column of the content width, hover room on both sides";
}

TEST_F(Welcome, ShortPageIsCentredButNeverAbove40) {
    Page p;
    auto top_of = [&](ImVec2 display) {
        Harness sized(HarnessOptions{.display = display});
        sized.frame([&](Ui& ui) { p.draw(ui); });
        return sized.rect("New connection").min.y;
    };
    // Rows start 47.25 + gap + 25.4 below the page's top.
    const float tall = top_of({1280, 1200}) - (47.25f + 48 + 25.4f);
    // The footer's height depends on the font, so it is measured from one of the hints instead of
    // being written as a number.
    const float footer = fonts().layout(TextJob::simple("Docs", FontId::proportional(12), {}))->size.y;
    const float total = footer + 47.25f + 48 + 25.4f + 3 * 34 + 48 + 17;
    // The page's middle lies on the window's, at 1200 / 2 = 600. If the footer were 15 high, the
    // total would be 302.65 and the page would start at about 448.7.
    EXPECT_NEAR(tall, 600 - total / 2, 0.01f);
    // With 80.5 to spare, centring puts the top at 40.25, just above the smallest value allowed.
    EXPECT_GE(top_of({1280, total + 80.5f}) - (47.25f + 48 + 25.4f), 40 - 0.01f) << "just fits";
}

TEST_F(Welcome, TallPageScrolls) {
    Harness small(HarnessOptions{.display = {1280, 300}});
    Page p;
    const std::vector<std::string> extra{"Extra 1", "Extra 2", "Extra 3", "Extra 4", "Extra 5", "Extra 6"};
    // Six more rows make nine, and 9 * 34 = 306 alone is more than the 300 of the window, so the
    // page has to scroll.
    for (const std::string& label : extra) p.start.push_back({.icon = icons::plus, .label = label});
    auto body = [&](Ui& ui) { p.draw(ui); };
    small.frame(body);
    small.frame(body);
    const float before = small.rect("New connection").min.y;
    EXPECT_NEAR(before - (47.25f + 48 + 25.4f), 40, 0.01f) << "starts 40 below the top";
    // A drag on the page scrolls it.
    small.move_mouse({640, 250});
    small.frame(body);
    small.mouse_down();
    small.frame(body);
    for (int i = 1; i <= 5; ++i) {
        // Five steps of 20 take the pointer from 250 up to 150. The check below asks for more than
        // 50 of those 100 points, so part of the drag may pass before scrolling begins.
        small.move_mouse({640, 250.0f - 20 * float(i)});
        small.frame(body);
    }
    small.mouse_up();
    small.frame(body);
    EXPECT_LT(small.rect("New connection").min.y, before - 50);
    EXPECT_TRUE(p.clicks.empty()) << "a drag is not a click";
}

}  // namespace
