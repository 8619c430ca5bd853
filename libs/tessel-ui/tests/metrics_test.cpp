// The metrics strip: columns and rows by width, dividers and the hover fill of interactive cells.
#include "widget_support.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/metrics.hpp>

#include <gtest/gtest.h>

namespace {

using namespace tessel_ui;
namespace metrics = tessel_ui::widgets::metrics;
using tessel_ui::testing::Harness;

TEST(Metrics, ColumnsByWidth) {
    const std::pair<float, int> cases[] = {{0, 1}, {135, 1}, {272, 2}, {600, 4}, {816, 6}, {3000, 6}};
    for (auto [w, cols] : cases) EXPECT_EQ(metrics::columns(w), cols) << w;
}

class MetricsFrames : public ::testing::Test {
protected:
    Harness h;
    std::array<metrics::Cell, 6> cells;
    Rect strip;
    void SetUp() override {
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = {.colour = std::nullopt, .label = "Messages per second", .value = "1,204", .note = "last minute",
                        .icon = std::nullopt, .interactive = i == 1};
        cells[2].colour = theme::DARK.good;
    }
    void draw(float width) {
        for (int k = 0; k < 2; ++k)
            h.frame([&](Ui& ui) {
                ui.child(Rect({0, 0}, {width, 700}), [&](Ui& inner) { metrics::show(inner, cells); });
            });
        strip = h.rect("metrics");
    }
    std::size_t dividers_in(const Rect& r) { return widget_test::vertices_in(h, theme::DARK.divider, r).size(); }
};

TEST_F(MetricsFrames, SixHundredPointsGiveFourColumnsAndTwoRows) {
    h.move_mouse({-100, -100});
    draw(600);
    EXPECT_EQ(strip.height(), 120);
    // (Line vertices sit at the lines' ends, 1.5 points either side of a 1-point line.) Cell 4
    // (second row, first column) has its right divider at 149.5 down to 120; cell 5 has none at
    // 299.5 although it is not in the last column.
    EXPECT_GT(dividers_in(Rect({147.5f, 100}, {151.5f, 121})), 0u);
    EXPECT_EQ(dividers_in(Rect({297.5f, 100}, {301.5f, 121})), 0u);
    // The first row's cells have a divider below them, starting at the left edge; the second row's do not.
    EXPECT_GT(dividers_in(Rect({-1, 58}, {1, 61})), 0u);
    EXPECT_EQ(dividers_in(Rect({-1, 117}, {1, 121})), 0u);
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.good));
    EXPECT_FALSE(widget_test::painted(h, theme::DARK.faint));
    // The interactive cell lights up under the pointer; the others do not.
    h.move_mouse({200, 30});
    draw(600);
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.faint));
    h.move_mouse({350, 30});
    draw(600);
    EXPECT_FALSE(widget_test::painted(h, theme::DARK.faint));
}

TEST_F(MetricsFrames, NarrowStripsStackSixRowsAndWideOnesStayOneRow) {
    h.move_mouse({-100, -100});
    draw(120);
    EXPECT_EQ(strip.height(), 360);
    EXPECT_EQ(dividers_in(Rect({110, -1}, {121, 1})), 0u);   // no vertical divider starts at the top
    EXPECT_GT(dividers_in(Rect({-1, 58}, {1, 61})), 0u);     // but horizontal ones run between rows
    draw(1000);
    EXPECT_EQ(strip.height(), 60);
}

TEST_F(MetricsFrames, AnIconMovesTheCaptionRight) {
    cells[0].icon = icons::activity;
    h.move_mouse({-100, -100});
    draw(816);
    const auto glyph = widget_test::bounds(widget_test::vertices_in(h, theme::DARK.text_secondary, Rect({0, 0}, {28, 30})));
    ASSERT_TRUE(glyph);
    EXPECT_NEAR(glyph->centre().x, 18, 3);
}

}  // namespace
