// The status bar: fitting the items to the bar (narrowing by priority, the spacer), items left out
// on narrow windows or cut off at the right end, the metric caption, the choice menu and the repaint
// at the next second.
#include "widget_support.hpp"

#include <tessel_ui/chrome/statusbar.hpp>
#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::chrome::statusbar;
using tessel_ui::testing::Harness;

// The last argument of fit_widths, 2, is the gap between neighbours, so n items need the sum of
// their widths plus 2 × (n − 1). What exceeds the room is taken from priority 1 first, shared out
// by how far each item can still narrow; priority 2 gives way only once priority 1 is at its
// minimum.
TEST(StatusBarFit, NarrowsByAscendingPriorityInProportionToEachItemsRoom) {
    struct Case {
        const char* name;
        std::vector<float> widths;
        std::vector<std::optional<Shrink>> shrink;
        std::optional<std::size_t> spacer;
        float available;
        std::vector<float> expected;
    };
    // In the second case the items need 120 + 2 and get 20 less; their rooms are 30 and 10, so
    // they give up 20 × 30/40 = 15 and 20 × 10/40 = 5. In the third the deficit is 30: priority 1
    // has only 10 to give, priority 2 gives the other 20. In the fourth the minimums add up to 200
    // and are kept although just 100 is available.
    const Case cases[] = {
        {"deficit within priority 1", {100, 100, 50}, {Shrink{40, 1}, Shrink{40, 2}, std::nullopt}, {}, 250 - 20 + 4,
         {80, 100, 50}},
        {"same priority, rooms 30 and 10, deficit 20", {70, 50}, {Shrink{40, 1}, Shrink{40, 1}}, {}, 120 + 2 - 20,
         {55, 45}},
        {"priority 1 exhausted, then priority 2", {100, 100}, {Shrink{90, 1}, Shrink{50, 2}}, {}, 202 - 30, {90, 80}},
        {"not enough room at all: minimums", {100, 100, 60}, {Shrink{90, 1}, Shrink{50, 2}, std::nullopt}, {}, 100,
         {90, 50, 60}},
        {"room left goes to the first spacer", {50, 0, 30, 0}, {{}, {}, {}, {}}, 1, 200, {50, 200 - 80 - 6, 30, 0}},
        {"no spacer when short of room", {150, 0, 60}, {Shrink{100, 1}, {}, {}}, 1, 200, {136, 0, 60}},
    };
    for (const Case& c : cases) {
        const std::vector<float> got = fit_widths(c.widths, c.shrink, c.spacer, c.available, 2);
        // Stops the test on a size mismatch, because the loop below indexes both lists by i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.001) << c.name << " item " << i;
    }
}

// The bar's width is chosen per frame while the window stays 1280 wide, so a test can squeeze the
// items without changing which of them min_window_width leaves out.
class StatusBar : public ::testing::Test {
protected:
    // The pointer is parked off the screen so that no item is hovered unless a test moves it
    // there.
    void SetUp() override {
        h.move_mouse({-100, -100});
        h.frame([](Ui&) {});
    }
    // One frame of a bar `width` wide along the bottom of the screen.
    std::vector<std::optional<Response>> frame(float width, const std::vector<StatusItem>& items) {
        // The callback assigns the whole list rather than appending to it, so if the harness lays
        // a frame out twice, the second pass's responses replace the first's.
        std::vector<std::optional<Response>> out;
        h.frame([&](Ui& ui) { ui.child(Rect({0, 774}, {width, 800}), [&](Ui& bar) { out = show(bar, items); }); });
        return out;
    }
    static StatusItem item(std::string text, Kind kind = Label{}) {
        StatusItem i;
        i.text = std::move(text);
        i.kind = kind;
        return i;
    }
    Fonts& fonts() { return h.ctx().fonts(); }
    float text_width(std::string_view text, FontId font) { return fonts().layout(TextJob::simple(text, font, {}))->size.x; }

    Harness h;  // 1280 × 800
};

TEST_F(StatusBar, MeasuresEachKindAndPutsTheItemsAfterTheSpacerAtTheRightEnd) {
    StatusItem button = item("Decimal", Button{});
    button.icon = "\xee\x81\xa1";
    StatusItem metric = item("42 ms", Metric{Colour::rgb(0xff0000), "latency", false});
    // These 3 points come back as the last term of the metric's expected width below.
    metric.extra = 3;
    const std::vector<StatusItem> items = {item("Connected", Status{true, true}), button, item("", Spacer{}), metric,
                                           item("UTF-8")};
    const auto out = frame(1000, items);
    ASSERT_EQ(out.size(), items.size());
    // An item that was left out has no response, so each one is checked before it is dereferenced.
    for (const auto& r : out) ASSERT_TRUE(r);
    const FontId f11 = FontId::proportional(11);
    EXPECT_FLOAT_EQ(out[0]->rect.min.x, 8);
    EXPECT_NEAR(out[0]->rect.width(), text_width("Connected", f11) + 26, 0.01);
    EXPECT_NEAR(out[1]->rect.width(), text_width("Decimal", f11) + 14 + 18, 0.01);
    EXPECT_NEAR(out[3]->rect.width(),
                14 + text_width("42 ms", theme::medium(11)) + text_width("latency", f11) + 6 + 14 + 3, 0.01);
    EXPECT_NEAR(out[4]->rect.width(), text_width("UTF-8", f11) + 14, 0.01);
    // The last item ends at the bar's 8-point margin only because the spacer took up all the room
    // left over; without it the items would sit packed at the left.
    EXPECT_NEAR(out[4]->rect.max.x, 1000 - 8, 0.01);
    EXPECT_FLOAT_EQ(out[4]->rect.min.x - out[3]->rect.max.x, 2);
    // 22 points high around the bar's centre + 0.5.
    EXPECT_FLOAT_EQ(out[0]->rect.min.y, 787.5f - 11);
    EXPECT_FLOAT_EQ(out[0]->rect.height(), 22);
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.good)) << "the live dot";
}

TEST_F(StatusBar, NarrowWindowsDropItemsByWidthThenNarrowByPriorityThenCutAtTheRight) {
    StatusItem wide_only = item("Only on wide windows");
    wide_only.min_window_width = 1400;  // the harness window is 1280 wide
    // Both strings have forty letters and must come out equally wide, so `full` below serves as
    // the natural width of either.
    StatusItem first = item(std::string(40, 'x'));
    first.shrink = Shrink{60, 1};
    StatusItem second = item(std::string(40, 'y'));
    second.shrink = Shrink{60, 2};
    // A left-out item keeps its index in the result, as an empty optional, so `first` stays out[1]
    // and the tails out[3] and out[4].
    const std::vector<StatusItem> items = {wide_only, first, second, item("Tail one"), item("Tail two")};

    auto out = frame(1000, items);
    EXPECT_FALSE(out[0]) << "left out below its window width: no result";
    const float full = out[1]->rect.width();
    EXPECT_NEAR(out[2]->rect.width(), full, 0.01);

    // Some space short: only the priority-1 item gives way, and its text is cut with "…".
    const float needed = out[4]->rect.max.x - 8;
    out = frame(needed + 16 - 30, items);
    EXPECT_NEAR(out[1]->rect.width(), full - 30, 0.01);
    EXPECT_NEAR(out[2]->rect.width(), full, 0.01);

    // Far too narrow: both at their minimums and the tail cut off at the right end.
    out = frame(170, items);
    // With both at 60, "Tail one" starts at 8 + 60 + 2 + 60 + 2 = 132, inside the 170-point bar,
    // and still gets a response; "Tail two" would start after its full width and gets none.
    EXPECT_NEAR(out[1]->rect.width(), 60, 0.01);
    EXPECT_NEAR(out[2]->rect.width(), 60, 0.01);
    EXPECT_TRUE(out[3]);
    EXPECT_FALSE(out[4]) << "starts beyond the bar";
}

TEST_F(StatusBar, KeptMetricValueDropsItsCaptionWhenLittleRoomRemains) {
    const Colour caption = theme::DARK.text_secondary;
    // The minimum of 0 lets the metric shrink to whatever the bar leaves, so the bar's width alone
    // sets the room for the caption.
    auto metric = [](bool keep) {
        StatusItem m = item("1234567", Metric{std::nullopt, "requests", keep});
        m.shrink = Shrink{0, 1};
        return m;
    };
    const float value = text_width("1234567", theme::medium(11));
    // Room for the value and 20 points after it: the caption goes with keep_value.
    const float width = 14 + value + 6 + 20;
    const float bar = width + 16;
    auto out = frame(bar, std::vector<StatusItem>{metric(true)});
    ASSERT_TRUE(out[0]);
    EXPECT_NEAR(out[0]->rect.width(), width, 0.01);
    // The caption is recognised by its colour: no vertex of that colour inside the item means it
    // was not drawn.
    EXPECT_TRUE(widget_test::vertices_in(h, caption, out[0]->rect).empty());
    out = frame(bar + 20, std::vector<StatusItem>{metric(true)});
    EXPECT_FALSE(widget_test::vertices_in(h, caption, out[0]->rect).empty()) << "40 points: the caption, cut";
    out = frame(bar, std::vector<StatusItem>{metric(false)});
    EXPECT_FALSE(widget_test::vertices_in(h, caption, out[0]->rect).empty()) << "without keep_value";
}

TEST_F(StatusBar, ChoiceMenuOpensUnderTheItemAndReportsTheChosenOption) {
    const std::vector<std::string> options = {"Decimal", "Hexadecimal", "Binary"};
    std::optional<std::size_t> chosen;
    std::vector<std::string> shown = options;
    // `chosen` is written only when a choice is reported, so a pick seen in one frame survives the
    // later ones. `shown` is read anew each frame, which lets the test empty the menu later.
    auto run = [&] {
        h.frame([&](Ui& ui) {
            ui.child(Rect({0, 774}, {1000, 800}), [&](Ui& bar) {
                const std::vector<StatusItem> items = {item("Decimal", Button{})};
                const auto out = show(bar, items);
                const auto pick = choice_menu(bar, *out[0], "Notation", shown, 0);
                if (pick) chosen = pick;
            });
        });
    };
    // Move, press and release each get a frame of their own, so the bar sees the hover before the
    // press and the press before the release.
    auto click = [&](ImVec2 at) {
        h.move_mouse(at);
        run();
        h.mouse_down();
        run();
        h.mouse_up();
        run();
    };
    run();
    // The item's id comes from its index in the bar, not from its text.
    const Rect button = h.rect("status-0");
    click(button.centre());
    for (int i = 0; i < 3; ++i) run();
    ASSERT_TRUE(h.item("Notation"));
    ASSERT_TRUE(h.item("Binary"));
    EXPECT_LT(h.rect("Binary").max.y, button.min.y - 4 + 0.01) << "above the bar's item, 4 points away";
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.hover)) << "the item is lit while its menu is open";
    click(h.rect("Binary").centre());
    EXPECT_EQ(chosen, 2u);
    run();
    EXPECT_FALSE(h.item("Binary")) << "closed by the choice";

    // Without options only the title shows.
    shown.clear();
    click(button.centre());
    for (int i = 0; i < 3; ++i) run();
    EXPECT_TRUE(h.item("Notation"));
    // The bar's own button is also called "Decimal", so finding that name is not enough; only one
    // above the button would be a menu row.
    EXPECT_FALSE(h.item("Decimal") && h.rect("Decimal").min.y < button.min.y);
}

TEST_F(StatusBar, RepaintAtTheNextSecondWaitsForTheClockToTickOver) {
    h.advance(0.25);
    // Runs a frame after the clock is moved so that the context's time takes in the advance before
    // it is read.
    h.frame([](Ui&) {});
    const double t = h.ctx().time();
    h.ctx().set_predicted_frame_time(std::chrono::milliseconds(5));
    const auto now = h.now();
    chrome::repaint_at_next_second(h.ctx());
    const auto budget = h.scheduler().sleep_budget(now);
    ASSERT_TRUE(budget);
    // The wait is the rest of the current second plus the predicted frame time of 5 ms plus 2 ms.
    // For a time ending in .25 that is 0.75 + 0.005 + 0.002 = 0.757 seconds.
    const double expected = (1 - (t - std::floor(t))) + 0.005 + 0.002;
    EXPECT_NEAR(std::chrono::duration<double>(*budget).count(), expected, 0.001);
}

}  // namespace
