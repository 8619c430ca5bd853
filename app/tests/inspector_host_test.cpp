// The fusion inspector's pane: side by side, the body is held to the pane's width; stacked, it
// takes the whole panel.
#include "fusion/inspector_host.hpp"

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using halvex::fusion::tags::inspector_host;

TEST(InspectorHost, SideBySideTheBodyIsClippedAtThePaneEdge) {
    tessel_ui::testing::Harness h;
    struct Seen {
        float available = 0;
        tessel_ui::Rect clip;
        tessel_ui::Rect panel_used;
        float cursor_y = 0;
    };
    auto run = [&](bool narrow) {
        Seen seen;
        h.frame([&](tessel_ui::Ui& ui) {
            // The panel is 800 wide and starts at x = 100, so a pane of 300 held to its left edge
            // has to end at x = 400, well inside the panel's own edge at 900.
            ui.child(tessel_ui::Rect({100, 50}, {900, 650}), [&](tessel_ui::Ui& panel) {
                inspector_host(panel, narrow, tessel_ui::Id(panel.make_id("tag-inspector")), 300, [&](tessel_ui::Ui& body) {
                    seen.available = body.available_width();
                    seen.clip = body.clip_rect();
                    // Wider than both the pane (300) and the panel (800): if the pane reserved
                    // what its content asks for, the panel's used rectangle would run past 400.
                    body.allocate({1000, 40}, tessel_ui::Sense::Hover, "wide-content");
                    body.allocate({120, 20}, tessel_ui::Sense::Hover, "small-content");
                });
                seen.panel_used = panel.min_rect();
                seen.cursor_y = panel.cursor().y;
            });
        });
        return seen;
    };
    const Seen wide = run(false);
    EXPECT_FLOAT_EQ(wide.available, 300);
    EXPECT_FLOAT_EQ(wide.clip.max.x, 400) << "the pane's right edge";
    EXPECT_FLOAT_EQ(wide.clip.max.y, 650);
    EXPECT_FLOAT_EQ(wide.panel_used.max.x, 400) << "the panel reserves no more than the pane";
    // The panel's top at 50 plus the two item heights gives 110. It is a lower bound because
    // spacing between the items may add to it.
    EXPECT_GE(wide.cursor_y, 50 + 40 + 20) << "and what the body used in height";
    EXPECT_FLOAT_EQ(h.rect("wide-content").min.x, 100);

    // The pane width of 300 is still passed in, but stacked it has no effect: the body gets 900 -
    // 100 = 800.
    const Seen narrow = run(true);
    EXPECT_FLOAT_EQ(narrow.available, 800) << "stacked: the whole panel";
    EXPECT_FLOAT_EQ(narrow.clip.max.x, 900);
}

TEST(InspectorHost, IdsInsideThePaneFollowTheInspectorNotThePanesRectangle) {
    tessel_ui::testing::Harness h;
    // Draws one frame and returns the id of an item allocated without a name, so a difference
    // between two calls can come only from the scopes around the item. One harness serves all the
    // calls.
    auto id_inside = [&](tessel_ui::Rect panel_rect, float pane_width, std::string_view inspector) {
        ImGuiID seen = 0;
        h.frame([&](tessel_ui::Ui& ui) {
            ui.child(panel_rect, [&](tessel_ui::Ui& panel) {
                inspector_host(panel, false, tessel_ui::Id(panel.make_id(inspector)), pane_width,
                               [&](tessel_ui::Ui& body) { seen = body.allocate({120, 20}, tessel_ui::Sense::Click).id; });
            });
        });
        return seen;
    };
    const ImGuiID first = id_inside(tessel_ui::Rect({100, 50}, {900, 650}), 300, "tag-inspector");
    EXPECT_EQ(id_inside(tessel_ui::Rect({100, 50}, {900, 650}), 340, "tag-inspector"), first) << "pane resized";
    // This panel is shifted by (-40, +30) and is also 80 shorter, so neither position nor height
    // may enter the id.
    EXPECT_EQ(id_inside(tessel_ui::Rect({60, 80}, {860, 600}), 300, "tag-inspector"), first) << "pane moved";
    EXPECT_NE(id_inside(tessel_ui::Rect({100, 50}, {900, 650}), 300, "pair-inspector"), first)
        << "another inspector, other ids";
}

}  // namespace
