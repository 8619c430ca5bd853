// Toasts: the timing curve, the countdown with its hover pause on an injected clock, and whole frames
// through the harness (whose frame clock is fake too): geometry, slide, repaint requests, the pointer.
#include "widget_support.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/toast.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>

namespace {

using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace toast = tessel_ui::widgets::toast;
using toast::Toast;
using toast::ToastState;

// Reference values of the CSS "ease" curve (the same control points), solved to full precision.
TEST(ToastEase, MatchesTheCurve) {
    struct Case {
        double x, y;
    };
    const Case cases[] = {{0, 0}, {0.1, 0.0947963057}, {0.25, 0.4085105914}, {0.5, 0.8024033876},
                          {0.75, 0.9604589783}, {1, 1}};
    for (const Case& c : cases) EXPECT_NEAR(toast::ease(c.x), c.y, 1e-5) << "x = " << c.x;
    // Outside 0..1 the curve holds its ends.
    EXPECT_NEAR(toast::ease(-0.5), 0, 1e-5);
    EXPECT_NEAR(toast::ease(1.5), 1, 1e-5);
}

Toast saved_toast(double at) {
    Toast t;
    t.title = "Saved";
    t.icon = std::string(tessel_ui::icons::check);
    t.shown_at = at;
    return t;
}

TEST(ToastCountdown, SlidesInStaysAndSlidesOut) {
    struct Case {
        double age;
        bool finished;
        float progress;
        bool repaint_now;
        std::optional<double> repaint_after;
    };
    const Case cases[] = {
        {0, false, 0, true, {}},
        {0.2, false, float(toast::ease(0.5)), true, {}},          // about 0.80
        {0.4, false, 1, false, 3.6},
        {1.0, false, 1, false, 3.0},
        {4.0, false, 1, false, 0.0},
        {4.1, false, float(1 - toast::ease(0.25)), true, {}},
        {4.199, false, float(1 - toast::ease(0.4975)), true, {}}, // about 0.20: 80 % down, 20 % opaque
        {4.2, true, 0, false, {}},
        {60, true, 0, false, {}},
    };
    for (const Case& c : cases) {
        Toast t = saved_toast(100);
        const toast::Tick tick = toast::advance(t, 100 + c.age, false);
        EXPECT_EQ(tick.finished, c.finished) << "age " << c.age;
        EXPECT_EQ(t.state, c.finished ? ToastState::Finished : ToastState::Shown) << "age " << c.age;
        if (c.finished) continue;
        EXPECT_NEAR(tick.progress, c.progress, 1e-5) << "age " << c.age;
        EXPECT_EQ(tick.repaint_now, c.repaint_now) << "age " << c.age;
        ASSERT_EQ(tick.repaint_after.has_value(), c.repaint_after.has_value()) << "age " << c.age;
        if (c.repaint_after) {
            EXPECT_NEAR(*tick.repaint_after, *c.repaint_after, 1e-9) << "age " << c.age;
        }
    }
    EXPECT_NEAR(toast::ease(0.5), 0.80, 0.005);
}

TEST(ToastCountdown, RestingThePointerPausesTheCountdown) {
    Toast t = saved_toast(0);
    EXPECT_FALSE(toast::advance(t, 3.9, false).finished);
    // The pointer rests on it from 3.9 for ten seconds: frozen, fully in place, no frames asked for.
    toast::Tick tick = toast::advance(t, 3.9, true);
    EXPECT_EQ(t.hover_since, 3.9);
    tick = toast::advance(t, 13.9, true);
    EXPECT_FLOAT_EQ(tick.progress, 1);
    EXPECT_FALSE(tick.repaint_now);
    EXPECT_FALSE(tick.repaint_after);
    EXPECT_EQ(t.shown_at, 0) << "moved only when the pause ends";
    // It leaves: the pause is added, and another 0.1 s remains before it slides out.
    tick = toast::advance(t, 13.9, false);
    EXPECT_FALSE(t.hover_since);
    EXPECT_NEAR(t.shown_at, 10, 1e-9);
    ASSERT_TRUE(tick.repaint_after);
    EXPECT_NEAR(*tick.repaint_after, 0.1, 1e-9);
    EXPECT_FLOAT_EQ(toast::advance(t, 13.99, false).progress, 1);
    EXPECT_LT(toast::advance(t, 14.05, false).progress, 1);
    EXPECT_TRUE(toast::advance(t, 14.21, false).finished);
}

TEST(ToastCountdown, APauseDuringTheSlideFreezesItWithoutAskingForFrames) {
    Toast t = saved_toast(0);
    const toast::Tick before = toast::advance(t, 0.1, true);
    const toast::Tick later = toast::advance(t, 5.0, true);
    EXPECT_FLOAT_EQ(later.progress, before.progress);
    EXPECT_FALSE(later.repaint_now);
    EXPECT_FALSE(later.repaint_after);
    const toast::Tick after = toast::advance(t, 5.0, false);
    EXPECT_FLOAT_EQ(after.progress, before.progress);
    EXPECT_TRUE(after.repaint_now);
}

TEST(ToastCountdown, AFinishedToastStaysFinished) {
    Toast t = saved_toast(0);
    EXPECT_TRUE(toast::advance(t, 10, false).finished);
    EXPECT_TRUE(toast::advance(t, 0.5, false).finished);
    EXPECT_EQ(t.state, ToastState::Finished);
}

class ToastFrames : public widget_test::SharedHarness {
protected:
    void SetUp() override {
        // Away from the toast's corner, and past any repaint an earlier test asked for.
        h().move_mouse({100, 100});
        h().advance(100);
        h().frame([](Ui&) {});
    }

    void show(Toast& t) {
        h().frame([&](Ui& ui) { toast::show(ui.ctx(), t); });
    }
    // A toast that appears in the next frame.
    Toast fresh(std::optional<std::string> body = std::nullopt) {
        Toast t = saved_toast(h().ctx().time() + 1.0 / 60);
        t.body = std::move(body);
        return t;
    }
    Rect in_place(const Toast& t) { return toast::measure(h().ctx(), t).rect; }
    // The toast's area as drawn in the last frame, if it was.
    static std::optional<Rect> area() {
        ImGuiWindow* w = ImGui::FindWindowByName("##tessel-ui-toast");
        if (!w || !w->Active) return std::nullopt;
        return Rect(w->Pos, w->Pos + w->Size);
    }
    std::optional<std::chrono::duration<double>> budget() {
        const auto b = h().scheduler().sleep_budget(h().now());
        if (!b) return std::nullopt;
        return std::chrono::duration<double>(*b);
    }
};

TEST_F(ToastFrames, SitsAtTheBottomRightAndGrowsWithItsBody) {
    // 1280 x 800: right edge 16 from the screen's, bottom edge 36 from it, 356 wide.
    const Toast plain = fresh();
    EXPECT_EQ(in_place(plain), Rect({908, 724}, {1264, 764})) << "without a body: 40 high";

    Toast one = fresh("Written to settings.json");
    const toast::Geometry g = toast::measure(h().ctx(), one);
    ASSERT_TRUE(g.body);
    EXPECT_EQ(g.body->rows.size(), 1u);
    EXPECT_FLOAT_EQ(g.rect.height(), std::floor(g.body->size.y + 42.85f));
    EXPECT_FLOAT_EQ(g.rect.max.y, 764);

    // A long body wraps at 299 points, keeps four rows and ends in "…".
    std::string long_text;
    for (int i = 0; i < 60; ++i) long_text += "register ";
    const toast::Geometry g4 = toast::measure(h().ctx(), fresh(long_text));
    EXPECT_EQ(g4.body->rows.size(), 4u);
    EXPECT_TRUE(g4.body->elided);
    EXPECT_LE(g4.body->size.x, 299);
    EXPECT_GT(g4.rect.height(), g.rect.height());

    // The title keeps one row, cut at 299 points.
    Toast long_title = fresh();
    long_title.title = long_text;
    const toast::Geometry gt = toast::measure(h().ctx(), long_title);
    EXPECT_EQ(gt.title->rows.size(), 1u);
    EXPECT_LE(gt.title->size.x, 299);
    EXPECT_FLOAT_EQ(gt.rect.height(), 40);
}

TEST_F(ToastFrames, SlidesUpIntoPlaceAndAsksForFramesOnlyWhileMoving) {
    Toast t = fresh("Written to settings.json");
    const Rect place = in_place(t);
    show(t);
    ASSERT_TRUE(area());
    // The area is an ImGui window, whose position ImGui keeps in whole points.
    EXPECT_NEAR(area()->min.y, place.min.y + place.height(), 1) << "first frame: one height below its place";
    EXPECT_EQ(budget(), std::chrono::duration<double>(0)) << "animating: the next frame at once";

    h().advance(0.2);
    show(t);
    EXPECT_NEAR(area()->min.y, place.min.y + place.height() * (1 - toast::ease(0.5)), 1);

    h().advance(0.3);  // age 0.5: in place, the next frame when it starts to leave
    show(t);
    EXPECT_EQ(*area(), place);
    ASSERT_TRUE(budget());
    EXPECT_NEAR(budget()->count(), 3.5, 1e-3);

    h().advance(3.55);  // age 4.05: leaving
    show(t);
    EXPECT_GT(area()->min.y, place.min.y);
    EXPECT_EQ(budget(), std::chrono::duration<double>(0));

    h().advance(0.2);  // age 4.25: gone
    show(t);
    EXPECT_EQ(t.state, ToastState::Finished);
    EXPECT_EQ(budget(), std::chrono::duration<double>(0)) << "one more frame, so the caller drops it";
    h().frame([](Ui&) {});
    EXPECT_FALSE(area());
    EXPECT_FALSE(budget()) << "then the window is quiet";
}

TEST_F(ToastFrames, ThePointerOnTheToastPausesItAndAsksForNothing) {
    Toast t = fresh();
    show(t);
    h().advance(1);
    show(t);  // age 1: asks for the frame at age 4
    const Rect place = in_place(t);
    h().move_mouse(place.centre());
    show(t);
    EXPECT_TRUE(t.hover_since);
    h().advance(100);  // past that deadline, still resting on the toast
    show(t);
    EXPECT_FALSE(budget()) << "a quiet window stays quiet while the toast is paused";
    h().advance(30);
    show(t);
    EXPECT_EQ(t.state, ToastState::Shown);
    EXPECT_EQ(*area(), place);

    // Away again: the countdown resumes where it stopped (about 3 s left).
    h().move_mouse({100, 100});
    show(t);
    EXPECT_FALSE(t.hover_since);
    ASSERT_TRUE(budget());
    EXPECT_NEAR(budget()->count(), 3.0, 0.05);
}

TEST_F(ToastFrames, KeepsThePointerFromTheWidgetsUnderIt) {
    Toast t = fresh();
    const Rect place = in_place(t);
    int clicks = 0;
    bool hovered = false;
    auto body = [&](Ui& ui, bool with_toast) {
        const auto r = ui.interact(place, "under the toast", Sense::Click);
        clicks += r.clicked;
        hovered = r.hovered;
        if (with_toast) toast::show(ui.ctx(), t);
    };
    h().advance(1);
    h().frame([&](Ui& ui) { body(ui, true); });
    h().click(place.centre(), [&](Ui& ui) { body(ui, true); });
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(hovered);
    EXPECT_TRUE(t.hover_since) << "the toast itself is hovered";

    // Without the toast the same click arrives.
    h().click(place.centre(), [&](Ui& ui) { body(ui, false); });
    EXPECT_EQ(clicks, 1);
}

}  // namespace
