// The top bar: its texts and geometry, and its gestures in frames of the headless harness.
#include "frame/bars/top_bar_view.hpp"

#include "bar_frames.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvex;
namespace icons = tessel_ui::icons;

// The variant number of an action kind, as a one-element list.
template <class A>
std::vector<std::size_t> kinds() {
    // Only the position of the alternative in the variant is kept, so a comparison with this
    // checks which action was reported and says nothing about its payload.
    return {AppAction(A{}).value.index()};
}

// The search field takes 0.28 of the window width up to a cap of 320, which it reaches at a width
// of about 1143.
TEST(TopBarTexts, RecordingClockChipAndSearchWidth) {
    EXPECT_EQ(frame::record_text(0), "REC 00:00");
    EXPECT_EQ(frame::record_text(65), "REC 01:05");
    // Minutes don't roll over into hours: 6005 seconds read as 100 minutes and 5 seconds.
    EXPECT_EQ(frame::record_text(100 * 60 + 5), "REC 100:05");
    // The difference is 65,999 ms; the started second is dropped, not rounded up to 66.
    EXPECT_EQ(frame::elapsed_seconds(10'000, 75'999), 65u);
    EXPECT_EQ(frame::elapsed_seconds(80'000, 10'000), 0u) << "a start after now reads 00:00";
    EXPECT_EQ(frame::chip_label(std::nullopt), "Workspace");
    ConnectionSummary pump;
    pump.name = "Pump house";
    EXPECT_EQ(frame::chip_label(pump), "Pump house");
    EXPECT_FLOAT_EQ(frame::search_width(959), 0.28f * 959);
    EXPECT_FLOAT_EQ(frame::search_width(320 / 0.28f), 320);
    EXPECT_FLOAT_EQ(frame::search_width(1900), 320);
}

// Draws the bar alone, one frame per call. `in`, `crumbs` and `menu` outlive a frame, so a test
// changes them between calls and sees the effect in the next one. The display width is fixed when
// the harness is built, which is why each other width has its own derived fixture.
class TopBarFrames : public ::testing::Test {
protected:
    explicit TopBarFrames(float width = 1280) : h(options(width)) {}
    static tessel_ui::testing::HarnessOptions options(float width) {
        tessel_ui::testing::HarnessOptions o;
        o.display = {width, 800};
        return o;
    }
    // The kinds (variant numbers) of the actions of one frame.
    std::vector<std::size_t> frame(std::optional<ImVec2> click = std::nullopt) {
        in.breadcrumb = crumbs;
        // Taken from the harness so that the width the bar calculates with and the rectangle it is
        // drawn in can't differ.
        in.width = h.ctx().screen_rect().width();
        const std::vector<AppAction> actions = halvex_test::bar_frame<AppAction>(
            h, tessel_ui::Rect({0, 0}, {in.width, 40}),
            [&](tessel_ui::Ui& bar) {
                std::vector<AppAction> out;
                frame::show_top_bar(bar, in, menus, out);
                return out;
            },
            click);
        std::vector<std::size_t> kinds;
        for (const AppAction& a : actions) kinds.push_back(a.value.index());
        return kinds;
    }
    // Opens the settings menu and clicks the entry `label`.
    std::vector<std::size_t> choose(std::string_view label) {
        // The button is looked up by its icon glyph followed by its label; the frame before must
        // have drawn it.
        frame(h.rect(std::string(icons::settings) + "Settings").centre());
        // The menu gets a few frames without input to appear before its entry is looked up.
        for (int i = 0; i < 3; ++i) frame();
        // An empty list never equals the one-element list of `kinds`, so a missing entry fails the
        // caller's comparison.
        if (!h.item(label)) return {};
        return frame(h.rect(label).centre());
    }

    tessel_ui::testing::Harness h;
    frame::TopBarInputs in;
    std::vector<Crumb> crumbs{{"10.0.0.5:502", icons::server, true, true}, {"Holding registers", icons::table}};
    std::string menu;
    // Neither callback draws a menu; they only record which one the bar asked for: a connection's,
    // by its id, or the one for switching.
    frame::BarMenus menus{[this](tessel_ui::Ui&, std::string_view id, std::string_view) { menu = std::string(id); },
                             [this](tessel_ui::Ui&) { menu = "switch"; }};
};

TEST_F(TopBarFrames, TheSearchFieldRecordButtonAndSettingsMenuReportTheirGestures) {
    frame();
    const tessel_ui::Rect field = h.rect("top-search");
    EXPECT_FLOAT_EQ(field.width(), 320);
    EXPECT_FLOAT_EQ(field.height(), 28);
    // The field is centred between 10 and 1274, thus at 642, and not on the window's middle at
    // 640.
    EXPECT_FLOAT_EQ(field.centre().x, (10 + 1280 - 6) / 2.0f);
    EXPECT_EQ(frame(field.centre()), kinds<frame::act::TogglePalette>());
    EXPECT_EQ(frame(h.rect("record").centre()), kinds<frame::act::ToggleRecording>());

    EXPECT_EQ(choose("Switch to light theme"), kinds<frame::act::ToggleTheme>());
    EXPECT_EQ(choose("About Halvex"), kinds<frame::act::ShowAbout>());
    in.dark = false;
    EXPECT_EQ(choose("Switch to dark theme"), kinds<frame::act::ToggleTheme>());
}

TEST_F(TopBarFrames, TheChipNamesTheConnectionAndOpensItsMenu) {
    frame();
    const float workspace_width = h.rect("workspace-chip").width();
    EXPECT_FLOAT_EQ(h.rect("workspace-chip").min.x, 10 + 18 + 4 + 6);
    frame(h.rect("workspace-chip").centre());
    frame();
    EXPECT_EQ(menu, "switch") << "without a connection: the switch-connection menu";
    // A click far below the 40-point bar leaves the first menu before the chip is pressed again.
    frame(ImVec2{600, 400});
    frame();

    ConnectionSummary pump;
    pump.id = "pump";
    pump.name = "Workspace";  // the same label: the chip widens only by the swatch
    pump.initials = "PH";
    pump.color = "#4fa25a";
    in.active = pump;
    frame();
    EXPECT_FLOAT_EQ(h.rect("workspace-chip").width(), workspace_width + 4);
    // Emptied so that the id found below can only come from the second click.
    menu.clear();
    frame(h.rect("workspace-chip").centre());
    frame();
    EXPECT_EQ(menu, "pump");
    EXPECT_TRUE(h.item("crumb-1")) << "the breadcrumb follows the chip on a wide window";
    EXPECT_GT(h.rect("crumb-0").min.x, h.rect("workspace-chip").max.x);
    EXPECT_FLOAT_EQ(h.rect("crumb-0").centre().y, h.rect("workspace-chip").centre().y) << "centred like the chip";
    // The field starts at 642 - 160 = 482, so the last crumb must end by 470; the 0.01 allows for
    // float rounding.
    EXPECT_LT(h.rect("crumb-1").max.x, h.rect("top-search").min.x - 12 + 0.01);
}

TEST_F(TopBarFrames, WhileRecordingTheButtonShowsTheClock) {
    frame();
    const float idle = h.rect("record").width();
    // With the time below, 65.5 seconds have passed: the clock is between two seconds, with the
    // next change half a second away.
    in.recording = 1'000'000;
    in.now_ms = 1'065'500;
    frame();
    EXPECT_NE(h.rect("record").width(), idle);
    // The right edge is expected at 1242 although the width has changed.
    EXPECT_FLOAT_EQ(h.rect("record").max.x, 1280 - 6 - 28 - 4);
    // Without a scheduled repaint the clock would stand still until some input caused a frame.
    EXPECT_TRUE(h.scheduler().sleep_budget(h.now())) << "a repaint is asked for at the next second";
}

class NarrowTopBar : public TopBarFrames {
protected:
    NarrowTopBar() : TopBarFrames(959) {}
};

TEST_F(NarrowTopBar, NoBreadcrumbBelowNineHundredSixty) {
    frame();
    EXPECT_FALSE(h.item("crumb-0"));
    EXPECT_FLOAT_EQ(h.rect("top-search").width(), 0.28f * 959);
}

// The chip's item rectangle keeps its full, uncut width, so it can't prove the cut. The test
// therefore reads the clip rectangles of the draw commands that paint the label.
TEST_F(NarrowTopBar, ALongConnectionNameIsCutBeforeTheSearchField) {
    ConnectionSummary long_name;
    long_name.id = "far";
    long_name.name = "Boiler house, north wing, second floor, feed water pumps";
    long_name.color = "#4fa25a";
    in.active = long_name;
    frame();
    const float left_end = h.rect("top-search").min.x - 12;
    ASSERT_GT(h.rect("workspace-chip").max.x, left_end) << "the name is wider than the row";
    // Every draw command holding the chip's label (strong text) ends its clip before the field.
    const ImU32 strong = tessel_ui::theme::DARK.text.to_imgui();
    // Counts the vertices checked; with none found, the loop would pass without having tested
    // anything.
    std::size_t label_vertices = 0;
    const ImDrawData* data = h.draw_data();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // Dear ImGui's indices are relative to the command's own vertex offset, so both
                // offsets are needed to reach the right vertex.
                const ImDrawVert& v = list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)])];
                if (v.col != strong || v.pos.y > 40) continue;
                ++label_vertices;
                // `z` is the right edge of the clip rectangle; half a point is allowed for
                // rounding.
                EXPECT_LE(cmd.ClipRect.z, left_end + 0.5f);
            }
    }
    EXPECT_GT(label_vertices, 0u);
}

class WideTopBar : public TopBarFrames {
protected:
    // Together with the 959 of the narrow fixture this pins the limit from both sides: 960 itself
    // still shows the breadcrumb.
    WideTopBar() : TopBarFrames(960) {}
};

TEST_F(WideTopBar, ExactlyNineHundredSixtyShowsTheBreadcrumb) {
    frame();
    EXPECT_TRUE(h.item("crumb-0"));
}

}  // namespace
