/*
 * Checks where a popup lands around a widget on a fixed 1000 x 600 screen. The tooltip cases take
 * a preferred side, a fallback and a gap from a `TooltipPlacement` and pass them to `place_popup`;
 * the box clamp, `keep_on_screen`, is also tested on its own. The expected positions are worked
 * out by hand from the gaps, so changing a gap means changing the table too.
 */
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/placement.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tessel_ui::Rect;
using tessel_ui::chrome::TooltipPlacement;

const Rect screen({0, 0}, {1000, 600});

// `max_width` is not passed on: the size given here is taken as the final size of the popup.
Rect place(const Rect& widget, ImVec2 size, const TooltipPlacement& p) {
    return tessel_ui::place_popup(widget, size, p.align, p.fallback, p.gap, screen);
}

struct Case {
    const char* name;
    Rect widget;
    TooltipPlacement placement;
    ImVec2 expected_min;
};

// A 100 x 30 tooltip next to a 40 x 20 widget.
const Case cases[] = {
    {"below_centred", Rect({480, 100}, {520, 120}), TooltipPlacement::below(), {450, 134}},
    {"below_at_bottom_flips_above", Rect({480, 570}, {520, 590}), TooltipPlacement::below(), {450, 526}},
    {"below_at_left_edge_moves_in", Rect({0, 100}, {40, 120}), TooltipPlacement::below(), {0, 134}},
    {"below_at_right_edge_moves_in", Rect({960, 100}, {1000, 120}), TooltipPlacement::below(), {900, 134}},
    {"right_centred", Rect({10, 300}, {50, 320}), TooltipPlacement::right(), {66, 295}},
    {"right_at_right_edge_flips_left", Rect({950, 300}, {990, 320}), TooltipPlacement::right(), {834, 295}},
    {"right_at_top_moves_down", Rect({10, 0}, {50, 10}), TooltipPlacement::right(), {66, 0}},
    {"above_centred", Rect({480, 300}, {520, 320}), TooltipPlacement::above(), {450, 260}},
    {"above_at_top_flips_below", Rect({480, 5}, {520, 25}), TooltipPlacement::above(), {450, 35}},
};

class TooltipPlacementCases : public testing::TestWithParam<Case> {};

// With the gap of 14, a widget ending at y 120 puts the tooltip at 134. One ending at 590 would
// need 590 + 14 + 30 = 634, past 600, so it flips to 570 - 14 - 30 = 526. Across the other axis it
// is centred and then moved in: 20 - 50 = -30 becomes 0.
TEST_P(TooltipPlacementCases, PreferredSideElseFallbackInsideTheScreen) {
    const Case& c = GetParam();
    const Rect r = place(c.widget, {100, 30}, c.placement);
    EXPECT_FLOAT_EQ(r.min.x, c.expected_min.x);
    EXPECT_FLOAT_EQ(r.min.y, c.expected_min.y);
    EXPECT_FLOAT_EQ(r.width(), 100);
    EXPECT_FLOAT_EQ(r.height(), 30);
    // Touching the edge has to count as inside, since the right-edge case ends exactly at x 1000.
    EXPECT_TRUE(screen.contains(r));
}

INSTANTIATE_TEST_SUITE_P(Placements, TooltipPlacementCases, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TooltipPlacement, TheThreePlacementsOfTheCallSites) {
    EXPECT_EQ(TooltipPlacement::below().gap, 14);
    EXPECT_EQ(TooltipPlacement::right().gap, 16);
    EXPECT_EQ(TooltipPlacement::above().gap, 10);
    EXPECT_EQ(TooltipPlacement::above().max_width, 430);
    EXPECT_TRUE(std::isinf(TooltipPlacement::below().max_width));
    EXPECT_TRUE(std::isinf(TooltipPlacement::right().max_width));
}

TEST(TooltipPlacement, NoRoomOnEitherSideTakesTheRoomierOneMovedOntoTheScreen) {
    // A widget as tall as most of the screen: neither below nor above fits a 100-high popup. It goes
    // to the side with more room and covers the widget where it must, never leaving the screen.
    const Rect tall({480, 40}, {520, 520});
    const Rect r = place(tall, {100, 100}, TooltipPlacement::below());
    // Below would start at 520 + 14 = 534 and end at 634, so it moves up to 600 - 100 = 500 and
    // covers the widget's last 20 points.
    EXPECT_FLOAT_EQ(r.min.y, 500);  // below has 80 points of room, above 40: stays below, moved up
    const Rect high({480, 90}, {520, 580});
    EXPECT_FLOAT_EQ(place(high, {100, 100}, TooltipPlacement::below()).min.y, 0);  // above: 90 > 20
    EXPECT_FLOAT_EQ(place(tall, {100, 900}, TooltipPlacement::below()).min.y, 0) << "taller than the screen";
}

TEST(KeepOnScreen, MovesABoxInFromEveryEdge) {
    // Hides the outer `Case` within this test, as a bare box needs neither a widget nor a
    // placement.
    struct Case {
        ImVec2 pos, size, expected;
    };
    const Case cases[] = {
        {{950, 580}, {100, 30}, {900, 570}},
        {{-20, -5}, {100, 30}, {0, 0}},
        {{300, 200}, {100, 30}, {300, 200}},
        {{300, 200}, {1200, 700}, {0, 0}},  // larger than the screen
    };
    for (const Case& c : cases) {
        const ImVec2 at = tessel_ui::keep_on_screen(c.pos, c.size, screen);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.pos.x;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.pos.y;
    }
}

TEST(TooltipPlacement, WiderThanTheScreenStartsAtItsEdge) {
    const Rect r = place(Rect({480, 100}, {520, 120}), {1200, 30}, TooltipPlacement::below());
    // Centring gives 500 - 600 = -100. The left edge wins over the right, so the start of the
    // popup stays visible and the excess runs off the far side.
    EXPECT_FLOAT_EQ(r.min.x, 0);
}

}  // namespace
