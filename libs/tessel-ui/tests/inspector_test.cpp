// The inspector panel through harness frames: the shared width, its handle (drag, double click,
// arrow keys, over scrolling areas on either side), the narrow layout and the measured footer.
#include "widget_support.hpp"

#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::widgets;
using tessel_ui::testing::Harness;
using tessel_ui::testing::HarnessOptions;

// Tests share one harness through `h()`, so widths, focus or pointer state left by one test would
// reach the next; `SetUp` puts these back first.
class Inspector : public widget_test::SharedHarness {
protected:
    // Clearing the memory forgets any stored width. Parking the pointer outside the window and
    // advancing the clock keep an earlier test's hover or click from joining the first one here;
    // the empty frame then lets the new pointer position take effect.
    void SetUp() override {
        h().ctx().memory().clear();
        h().move_mouse({-100, -100});
        h().advance(1);
        h().frame([](Ui&) {});
    }

    // A frame of a view with an inspector; records the panel's rectangle.
    std::function<void(Ui&)> view() {
        // The returned function captures `this`, so it must not outlive the fixture. The panel and
        // the frame inside it are given the same id.
        return [this](Ui& ui) {
            inspector::panel(ui, Id::global("test-panel"), [this](Ui& p) {
                panel_rect = Rect(p.max_rect().min, p.max_rect().max);
                inspector::frame(p, Id::global("test-panel"), {"Register 40001", "holding · u16", std::nullopt},
                                 [](Ui& body) { body.allocate({100, 40}, Sense::Hover); });
            });
        };
    }
    // Written while a frame is laid out, so it is meaningful only after a frame of `view()` or of
    // a test's own panel, and holds the rectangle of the latest layout.
    Rect panel_rect;
};

TEST_F(Inspector, WidthIsClampedRoundedAndDefaulted) {
    struct Case {
        float in;
        float stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Finite values are clamped to 280..640 and rounded, so 455.6 becomes 456. NaN and both
    // infinities fall back to the default of 380 instead: `inf` does not end at the upper limit of
    // 640.
    for (const Case k : {Case{100, 280}, Case{1000, 640}, Case{455.6f, 456}, Case{std::nanf(""), 380}, Case{inf, 380},
                         Case{-inf, 380}}) {
        h().ctx().memory().clear();
        // Storing 500 first makes the 380 cases meaningful: with nothing stored, setting the
        // default writes nothing and `stored_width` would stay empty. It also shows that a
        // non-finite input replaces the old width instead of being ignored.
        inspector::width(h().ctx(), 500);
        EXPECT_EQ(inspector::width(h().ctx(), k.in), k.stored) << k.in;
        EXPECT_EQ(inspector::stored_width(h().ctx()), k.stored) << k.in;
    }
}

TEST_F(Inspector, StoringTheSameWidthAgainRequestsNoRepaint) {
    EXPECT_EQ(inspector::stored_width(h().ctx()), std::nullopt);
    // Asking for the handle's width yields the default without storing it, as the empty
    // `stored_width` below confirms.
    EXPECT_EQ(inspector::drag_handle(h().ctx()), 380);
    RepaintScheduler& s = h().scheduler();
    // Starting a frame drops pending repaint requests, so an empty sleep budget afterwards means
    // that the call under test asked for none.
    s.frame_started(h().now());
    inspector::width(h().ctx(), 380);  // the default while nothing is stored
    EXPECT_EQ(inspector::stored_width(h().ctx()), std::nullopt);
    EXPECT_EQ(s.sleep_budget(h().now()), std::nullopt);
    inspector::width(h().ctx(), 420);
    EXPECT_NE(s.sleep_budget(h().now()), std::nullopt);
    // The change to 420 has just requested a repaint; that request must be cleared before the
    // repeated 420 can be judged.
    s.frame_started(h().now());
    inspector::width(h().ctx(), 420);
    EXPECT_EQ(s.sleep_budget(h().now()), std::nullopt);
}

TEST_F(Inspector, DraggingTheHandleWidensAndCommitsAtTheEnd) {
    struct Case {
        float dx;
        float width;
    };
    // The panel sits at the right edge, so a move to the left widens it: 380 + 50 = 430. The other
    // two reach the limits: 380 + 600 = 980 is held at 640, and 380 - 400 = -20 at 280.
    for (const Case k : {Case{-50, 430}, Case{-600, 640}, Case{400, 280}}) {
        h().ctx().memory().clear();
        h().frame(view());
        EXPECT_FLOAT_EQ(panel_rect.width(), 380);
        const float edge = 1280 - 380;
        h().move_mouse({edge, 400});
        // A frame with the pointer resting on the divider comes before the press, so the handle is
        // already hovered when the button goes down.
        h().frame(view());
        h().mouse_down();
        h().frame(view());
        h().move_mouse({edge + k.dx / 2, 400});
        h().frame(view());
        h().move_mouse({edge + k.dx, 400});
        h().frame(view());
        h().frame(view());
        EXPECT_FLOAT_EQ(panel_rect.width(), k.width) << k.dx;
        // While the button is held the panel is drawn at the dragged width, yet the stored width
        // stays empty until release.
        EXPECT_EQ(inspector::stored_width(h().ctx()), std::nullopt) << "nothing stored during the drag";
        h().mouse_up();
        h().frame(view());
        h().frame(view());
        EXPECT_EQ(inspector::stored_width(h().ctx()), k.width) << k.dx;
        EXPECT_FLOAT_EQ(panel_rect.width(), k.width);
        // Each round presses the same spot, x = 900. Moving away and letting time pass keeps two
        // rounds from counting as a double click, which would reset the width.
        h().move_mouse({-100, -100});
        h().advance(1);
        h().frame(view());
    }
}

// Scrolling areas are child windows, which Dear ImGui hands the pointer to over anything of
// their parent's; the handle reaches a few points into both sides and must keep it there.
TEST_F(Inspector, TheHandleIsCaughtOverScrollingAreasOnEitherSide) {
    struct Case {
        float grab;   // from the divider: negative over the view's list, positive over the panel's
        bool nested;  // the view drawn in a child window of its own, as a page in a tab is
    };
    int row_presses = 0;
    // 200 rows of 24 points make 4800, far more than the window's height, so both areas really
    // scroll. Rows sense clicks and count presses, which exposes a press that slips past the
    // handle.
    const auto rows = [&](Ui& body) {
        for (int i = 0; i < 200; ++i)
            if (body.allocate({body.available_width(), 24}, Sense::Click).pressed) ++row_presses;
    };
    const auto sides = [&](Ui& ui) {
        const Rect rest = inspector::panel(ui, Id::global("test-scrolling-panel"), [&](Ui& p) {
            panel_rect = Rect(p.max_rect().min, p.max_rect().max);
            scroll_area(p, "test-panel-rows", rows);
        });
        // The view's list fills the rectangle the panel leaves over and is submitted after the
        // panel, so its child window comes later in the frame and borders the divider.
        ui.child(rest, [&](Ui& left) { scroll_area(left, "test-view-rows", rows); });
    };
    for (const Case k : {Case{-3, false}, Case{-1, false}, Case{1, false}, Case{2, false}, Case{-3, true}, Case{2, true}}) {
        h().ctx().memory().clear();
        row_presses = 0;
        const auto view = [&](Ui& ui) {
            if (k.nested) scroll_area(ui, "test-page", sides);
            else sides(ui);
        };
        h().frame(view);
        // The divider stands at 1280 - 380 = 900, so a grab of -3 presses at 897, over the view's
        // list, and a grab of 2 at 902, over the panel's.
        const float x = 1280 - 380 + k.grab, y = 400;
        h().move_mouse({x, y});
        h().frame(view);
        ASSERT_TRUE(h().item("tessel-ui-inspector-handle")->hovered) << k.grab << " " << k.nested;
        h().mouse_down();
        h().frame(view);
        h().move_mouse({x - 25, y});
        h().frame(view);
        h().move_mouse({x - 50, y});
        h().frame(view);
        h().frame(view);
        // The width follows the distance moved, not the pointer's position: grabbed at 897 and
        // released at 847, the panel is 380 + 50 = 430 wide, not 1280 - 847 = 433.
        EXPECT_FLOAT_EQ(panel_rect.width(), 430) << "the panel follows the drag " << k.grab << " " << k.nested;
        h().mouse_up();
        h().frame(view);
        h().move_mouse({-100, -100});
        h().advance(1);
        h().frame(view);
        EXPECT_EQ(inspector::stored_width(h().ctx()), 430) << k.grab << " " << k.nested;
        EXPECT_EQ(row_presses, 0) << "no row under the handle took the press " << k.grab << " " << k.nested;
    }
}

TEST_F(Inspector, DoubleClickResetsAndArrowKeysStep) {
    inspector::width(h().ctx(), 500);
    h().frame(view());
    const ImVec2 handle{1280 - 500, 400};
    h().click(handle, view());
    // No time is advanced between the two clicks at the same spot, so they form a double click.
    h().click(handle, view());
    h().frame(view());
    EXPECT_EQ(inspector::stored_width(h().ctx()), 380);

    // Focused by a click; three presses of the left arrow in one frame add 48 points.
    h().advance(1);
    // After the reset the divider has moved from 780 to 900, so the click must aim there.
    h().click({1280 - 380, 400}, view());
    ASSERT_TRUE(h().item("tessel-ui-inspector-handle")->has_focus);
    h().press_key(Key::Left);
    h().press_key(Key::Left);
    h().press_key(Key::Left);
    h().frame(view());
    EXPECT_EQ(inspector::stored_width(h().ctx()), 428);
    h().frame(view());
    h().press_key(Key::Right);
    h().frame(view());
    // One press of the right arrow takes off a single step of 16 points: 428 - 16 = 412.
    EXPECT_EQ(inspector::stored_width(h().ctx()), 412);
}

TEST_F(Inspector, FooterIsMeasuredWithOneRelayout) {
    const Id id = Id::global("test-footer-panel");
    int footer_frames = 0;
    const auto body = [&](Ui& ui) {
        inspector::panel(ui, id, [&](Ui& p) {
            inspector::frame(p, id, {"Tag", std::nullopt, std::nullopt}, [](Ui& b) { b.allocate({10, 10}, Sense::Hover); },
                             [&](Ui& f) {
                                 ++footer_frames;
                                 f.allocate({100, 40}, Sense::Hover, "test-footer-content");
                             });
        });
    };
    h().frame(body);
    EXPECT_EQ(h().last_passes(), 2) << "the first measurement lays the frame out again";
    const Rect placed = h().rect("test-footer-content");
    // The footer's content ends 8 points above the bottom of the 800-point window, in the very
    // frame that first measured it.
    EXPECT_FLOAT_EQ(placed.max.y, 800 - 8);
    // The height measured before is reused, so an unchanged footer costs no second pass.
    h().frame(body);
    EXPECT_EQ(h().last_passes(), 1);
    EXPECT_FLOAT_EQ(h().rect("test-footer-content").max.y, 800 - 8);
}

TEST(InspectorLayout, NarrowAtNineHundredSixtyOrLess) {
    // The two widths straddle the limit, which itself counts as narrow. Each needs its own harness
    // because the display size is set at construction.
    for (const float w : {960.0f, 961.0f}) {
        HarnessOptions o;
        o.display = {w, 700};
        Harness h(o);
        Rect panel, rest;
        bool body_shown = false;
        const auto view = [&](Ui& ui) {
            rest = inspector::panel(ui, Id::global("p"), [&](Ui& p) {
                panel = Rect(p.max_rect().min, p.max_rect().max);
                inspector::frame(p, Id::global("p"), {"Item", std::nullopt, std::nullopt},
                                 [&](Ui& b) {
                                     body_shown = true;
                                     b.allocate({10, 500}, Sense::Hover);
                                 });
            });
        };
        h.frame(view);
        // The checks read the second frame, when the content's height from the first is available
        // to size the docked panel.
        h.frame(view);
        EXPECT_EQ(inspector::is_narrow(h.ctx()), w <= 960) << w;
        EXPECT_TRUE(body_shown);
        if (w <= 960) {
            // Docked at the bottom, as high as the content wants (500 + 14 + 36) within the window.
            EXPECT_FLOAT_EQ(panel.width(), w);
            EXPECT_FLOAT_EQ(panel.height(), 550);
            // The docked panel takes its 550 points from the bottom of the 700-point window,
            // leaving 150 for the view.
            EXPECT_FLOAT_EQ(rest.max.y, 150);
        } else {
            EXPECT_FLOAT_EQ(panel.width(), 380);
            EXPECT_FLOAT_EQ(panel.max.x, w);
            EXPECT_FLOAT_EQ(rest.max.x, w - 380);
        }
    }
}

TEST_F(Inspector, NoBodyWhenLessThanSixteenPointsAreLeft) {
    for (const float below_header : {15.0f, 16.0f}) {
        bool body_shown = false;
        h().frame([&](Ui& ui) {
            // The child is exactly the 36-point header plus the space under test, 51 or 52 points
            // high, so the body's callback must be skipped at 15 left over and run at 16.
            ui.child(Rect({0, 0}, {400, 36 + below_header}), [&](Ui& p) {
                inspector::frame(p, Id::global("short"), {"T", std::nullopt, std::nullopt},
                                 [&](Ui&) { body_shown = true; });
            });
        });
        EXPECT_EQ(body_shown, below_header >= 16) << below_header;
    }
}

}  // namespace
