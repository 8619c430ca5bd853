// The line chart: number formatting, the value axis, decimation and the hover tip in harness frames.
#include "widget_support.hpp"

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/chart.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
namespace chart = tessel_ui::widgets::chart;
using tessel_ui::testing::Harness;

// Formats v through format_tick and returns just what it added. The leading "x" shows that the
// text is appended: a version that overwrote out would lose its own first character to substr(1),
// so 1000 would come back as ",000".
std::string tick(std::uint16_t digits, double v) {
    std::string out = "x";
    chart::format_tick(out, digits, v);
    return out.substr(1);
}

// Rounding comes before grouping and before the choice of sign. 999.96 at one digit becomes
// 1,000.0 and so gains a separator, and -0.001 at two digits becomes 0.00 without a minus. NaN and
// infinity share one dash.
TEST(ChartFormat, TicksTable) {
    struct Case {
        std::uint16_t digits;
        double value;
        const char* want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1, nan, "—"},
        {0, std::numeric_limits<double>::infinity(), "—"},
        {1, 1234567.5, "1,234,567.5"},
        {1, -1234.56, "-1,234.6"},
        {1, 999.96, "1,000.0"},
        {2, -0.001, "0.00"},
        {0, -0.4, "0"},
        {0, 0, "0"},
        {0, 100, "100"},
        {0, 1000, "1,000"},
        {0, -999999, "-999,999"},
        {3, 0.5, "0.500"},
        {2, 12.345678, "12.35"},
    };
    for (const Case& c : cases) EXPECT_EQ(tick(c.digits, c.value), c.want) << c.value << " digits " << c.digits;
}

// bottom and top are multiples of step, and ticks counts the steps between them, not the lines.
// For {-3, 12} the step is 5, so the axis runs from -5 to 15 with (15 + 5) / 5 = 4 ticks. With no
// finite value it falls back to 0 to 1, and a flat series of 7 is widened to 6 to 8 so that the
// axis has a height.
TEST(ChartAxis, StepTable) {
    struct Case {
        std::vector<float> values;
        double bottom, top, step;
        int ticks;
        std::uint16_t decimals;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{}, 0, 1, 0.5, 2, 1},
        {{nan, nan}, 0, 1, 0.5, 2, 1},
        {{0, 100}, 0, 100, 50, 2, 0},
        {{7, 7, 7}, 6, 8, 1, 2, 0},
        {{0.01f, 0.04f}, 0, 0.04, 0.01, 4, 2},
        {{-3, 12}, -5, 15, 5, 4, 0},
        {{0, 0.00025f}, 0, 0.0003, 0.0001, 3, 3},
        // A step of 2.5: the ticks at 2.5 and 7.5 need a decimal to read as the lines they label.
        {{0, 7}, 0, 7.5, 2.5, 3, 1},
        {{0, 0.7f}, 0, 0.75, 0.25, 3, 2},
    };
    for (const Case& c : cases) {
        chart::Series s;
        s.values = c.values;
        // A span of one over the local series, with no decimals given, so that value_axis chooses
        // them from the step.
        const chart::ValueAxis a = chart::value_axis(std::span(&s, 1), std::nullopt);
        EXPECT_NEAR(a.bottom, c.bottom, 1e-9);
        EXPECT_NEAR(a.top, c.top, 1e-6);
        EXPECT_NEAR(a.step, c.step, 1e-9);
        EXPECT_EQ(a.ticks, c.ticks);
        EXPECT_EQ(a.decimals, c.decimals);
    }
    // Decimals that are given come back unchanged, even with no series to draw.
    const chart::ValueAxis given = chart::value_axis({}, 4);
    EXPECT_EQ(given.decimals, 4);

    // With decimals given, the step is one whose ticks read as they are with them.
    const Case with_decimals[] = {
        {{20, 21}, 20, 21, 1, 1, 0},
        {{0, 7}, 0, 10, 5, 2, 0},
        {{0, 0.7f}, 0, 1, 0.5, 2, 1},
        {{0.01f, 0.04f}, 0, 0.04, 0.01, 4, 2},
    };
    for (const Case& c : with_decimals) {
        chart::Series s;
        s.values = c.values;
        // Here the given decimals limit the step. {0, 7} took a step of 2.5 above, but 2.5 can't
        // be written with 0 decimals, so the step becomes 5 and the top moves from 7.5 to 10. In
        // the same way {0, 0.7} at one decimal goes from 0.25 to 0.5.
        const chart::ValueAxis a = chart::value_axis(std::span(&s, 1), c.decimals);
        // back() needs a non-empty list, which each case of this table has. The first table holds
        // an empty one, so its loop must not print this message.
        EXPECT_NEAR(a.bottom, c.bottom, 1e-9) << c.values.back();
        EXPECT_NEAR(a.top, c.top, 1e-6) << c.values.back();
        EXPECT_NEAR(a.step, c.step, 1e-9) << c.values.back();
        EXPECT_EQ(a.ticks, c.ticks) << c.values.back();
        EXPECT_EQ(a.decimals, c.decimals);
    }
}

TEST(ChartDecimate, KeepsEveryPointWhileThereIsRoom) {
    std::vector<float> v(300, 1.0f);
    v[7] = std::numeric_limits<float>::quiet_NaN();
    // 300 samples on a width of 500 need no thinning, so each finite sample keeps its index and
    // only the NaN at 7 is left out: 300 - 1 = 299.
    const std::vector<std::size_t> idx = chart::decimate(v, v.size(), 500);
    EXPECT_EQ(idx.size(), 299u);
    EXPECT_EQ(std::count(idx.begin(), idx.end(), 7u), 0);
}

TEST(ChartDecimate, AMillionSamplesKeepTheirExtremes) {
    std::vector<float> v(1'000'000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = float(std::sin(double(i) * 0.001));
    // The sine stays within ±1, so both spikes stand out as the extremes. At 1,000,000 / 500 =
    // 2,000 samples per unit of width, taking every 2,000th sample would miss both.
    v[123'457] = 50;    // one spike up
    v[876'543] = -70;   // one down
    const std::vector<std::size_t> idx = chart::decimate(v, v.size(), 500);
    // A lowest and a highest sample for each of the 500 columns make 1,000 indexes; the bound
    // leaves room for four more.
    EXPECT_LE(idx.size(), 2u * 500 + 4);
    EXPECT_GE(idx.size(), 500u);
    EXPECT_TRUE(std::is_sorted(idx.begin(), idx.end()));
    // The first and last samples must survive, or the line would stop short of the plot's edges.
    EXPECT_EQ(idx.front(), 0u);
    EXPECT_EQ(idx.back(), v.size() - 1);
    EXPECT_NE(std::find(idx.begin(), idx.end(), 123'457u), idx.end());
    EXPECT_NE(std::find(idx.begin(), idx.end(), 876'543u), idx.end());
    float lo = 0, hi = 0;
    // Looks only at the kept samples, so the extremes found are those a drawn line would reach.
    // Starting from 0 is sound because the data has values on both sides of it.
    for (std::size_t i : idx) lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
    EXPECT_EQ(lo, -70);
    EXPECT_EQ(hi, 50);
}

// The argument is an age in seconds, rounded to the nearest whole unit: 0.4 becomes 0 and reads
// "now", while 0.5 becomes 1. From 60 on the unit is minutes, so 150 is 2.5 minutes and rounds up
// to 3.
TEST(ChartTime, Labels) {
    EXPECT_EQ(chart::time_label(0), "now");
    EXPECT_EQ(chart::time_label(0.4), "now");
    EXPECT_EQ(chart::time_label(0.5), "-1s");
    EXPECT_EQ(chart::time_label(59), "-59s");
    EXPECT_EQ(chart::time_label(60), "-1m");
    EXPECT_EQ(chart::time_label(150), "-3m");
}

// Holds a rising series of 100 values and a flat one of 40, so that tests can see how series of
// unequal length are lined up.
class ChartFrames : public ::testing::Test {
protected:
    Harness h;
    std::vector<float> a = std::vector<float>(100);
    std::vector<float> b = std::vector<float>(40);
    // The values of these refer to the storage of a and b. A test that resizes or refills a vector
    // assigns it to its series again before drawing.
    std::vector<chart::Series> series;
    void SetUp() override {
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = float(i);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = 10;
        series = {{.reference = 50.0f, .name = "temp", .values = a, .unit = "°C", .colour = theme::DARK.series_1},
                  {.reference = std::nullopt, .name = "flow", .values = b, .unit = "", .colour = theme::DARK.series_2}};
    }
    // Draws two frames with the pointer held at mouse, so that what one frame leaves for the next
    // has settled, and returns the chart's rectangle from the second. Pass a point outside the
    // window, such as (-100, -100), for no hover.
    Rect draw(ImVec2 mouse, float width = 600) {
        h.move_mouse(mouse);
        Rect area;
        for (int k = 0; k < 2; ++k)
            h.frame([&](Ui& ui) {
                ui.child(Rect({0, 0}, {width, 400}), [&](Ui& inner) {
                    area = chart::show(inner, {.decimals = std::nullopt, .id = inner.make_id("chart"), .series = series, .interval = 1,
                                               .height = 150, .fill = true, .legend = true})
                               .rect;
                });
            });
        return area;
    }
};

TEST_F(ChartFrames, AreaAndSeriesStayInsideThePlot) {
    const Rect area = draw({-100, -100});
    EXPECT_EQ(area.width(), 600);
    // The 150 asked for is the height without the legend, whose row adds 20.
    EXPECT_EQ(area.height(), 170);
    // Below the legend row, the line spans the plot from its left to its right edge.
    const Rect plot({area.min.x + 48, area.min.y + 26}, {area.max.x - 6, area.max.y - 18});
    // The legend swatch has the same colour as the line and sits at the area's left edge. Leaving
    // its row out keeps it from pulling the line's bounds to the left of the plot.
    const Rect below_legend({area.min.x, area.min.y + 20}, area.max);
    const auto line = widget_test::bounds(widget_test::vertices_in(h, theme::DARK.series_1, below_legend));
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->min.x, plot.min.x, 2);
    EXPECT_NEAR(line->max.x, plot.max.x, 2);
    // The legend shows a swatch of each series at the area's left edge.
    EXPECT_FALSE(widget_test::vertices_in(h, theme::DARK.series_1, Rect(area.min, {area.min.x + 11, area.min.y + 20})).empty());
    // The shorter series is aligned on the right: it starts 60 of 99 steps in.
    const auto flow = widget_test::bounds(widget_test::vertices_in(h, theme::DARK.series_2, plot.expand(2)));
    ASSERT_TRUE(flow);
    // The newest samples share the right edge. 100 values make 99 steps and the 40 values of b
    // begin at step 100 - 40 = 60, so on a plot 600 - 48 - 6 = 546 wide the line starts about 331
    // in.
    EXPECT_NEAR(flow->min.x, plot.min.x + 60 * plot.width() / 99, 2);
    // No tooltip while the pointer is away.
    EXPECT_FALSE(widget_test::painted(h, theme::DARK.popup));
}

// A flat series of values so large that ±1 is below a double's precision (a 64-bit counter's
// "not available" 2^64 - 1 read as a number) still gets a value axis and a line across the plot.
TEST_F(ChartFrames, AKeptDecimationDrawsWhatAFreshOneDrawsAndFollowsTheRevision) {
    // 5,000 samples on a 600-point chart are decimated; with a revision the decimation is kept.
    a.resize(5000);
    // 37 and 101 have no common factor, so each run of 101 samples takes every value from 0 to 100
    // once in a jagged order. A wrong choice of samples would therefore change the line.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = float((i * 37) % 101);
    series[0].values = a;
    // Paints the chart twice and returns the first series' vertices as pairs, which compare with
    // ==. With a revision the chart may keep its decimation under its id, which is the same in
    // each call; without one it is worked out afresh.
    auto line = [&](std::optional<std::uint64_t> revision) {
        for (int k = 0; k < 2; ++k)
            h.frame([&](Ui& ui) {
                const chart::Chart c{.decimals = std::nullopt, .id = ui.make_id("chart"), .series = series,
                                     .interval = 1, .height = 150, .fill = true, .legend = true};
                if (revision) chart::show(ui, c, *revision);
                else chart::show(ui, c);
            });
        std::vector<std::pair<float, float>> out;
        for (ImVec2 v : widget_test::vertices(h, theme::DARK.series_1)) out.emplace_back(v.x, v.y);
        return out;
    };
    h.move_mouse({-100, -100});
    const auto fresh = line(std::nullopt);
    ASSERT_FALSE(fresh.empty());
    // The first call with revision 1 has nothing kept for it yet, and the next one can reuse what
    // this one left. Both must match the fresh drawing vertex for vertex.
    EXPECT_EQ(line(1), fresh);
    EXPECT_EQ(line(1), fresh) << "drawn from the kept decimation";

    // The series sees this write without being assigned again, since its values refer to a. The
    // revision must go up with it, as that is what tells the chart its kept decimation is out of
    // date.
    a[2500] = 500;  // a spike the axis and the line must show once the revision says so
    const auto spiked = line(2);
    EXPECT_NE(spiked, fresh);
    EXPECT_EQ(line(std::nullopt), spiked) << "the same as worked out afresh";
}

TEST_F(ChartFrames, AFlatSeriesOfHugeValuesIsDrawnAcrossThePlot) {
    // Near 1e17 neighbouring doubles are 16 apart, and near 1.8e19 they are thousands apart, so v
    // - 1 and v + 1 round back to v. Widening by 1, as for the flat 7s in the axis table, would
    // leave an axis of no height.
    for (float v : {1.8446744e19f, -3e38f, 1e17f}) {
        a.assign(100, v);
        // Drops the second series, whose values of 10 would otherwise stretch the axis and hide
        // the flat case.
        series.resize(1);
        series[0].values = a;
        const chart::ValueAxis axis = chart::value_axis(series, std::nullopt);
        // Strictly below and above: were bottom and top equal, a value's place between them would
        // be a division by zero.
        EXPECT_LT(axis.bottom, v) << v;
        EXPECT_GT(axis.top, v) << v;
        const Rect area = draw({-100, -100});
        const Rect plot({area.min.x + 48, area.min.y + 26}, {area.max.x - 6, area.max.y - 18});
        const auto line = widget_test::bounds(widget_test::vertices_in(h, theme::DARK.series_1, plot.expand(2)));
        ASSERT_TRUE(line) << v;
        EXPECT_NEAR(line->min.x, plot.min.x, 2) << v;
        EXPECT_NEAR(line->max.x, plot.max.x, 2) << v;
    }
}

TEST_F(ChartFrames, HoverTipFlipsNearTheRightEdge) {
    // This draw, with the pointer away, only finds out where the plot lies; the pointer positions
    // below are worked out from it.
    Rect area = draw({-100, -100});
    const Rect plot({area.min.x + 48, area.min.y + 26}, {area.max.x - 6, area.max.y - 18});
    draw({plot.min.x + 20, plot.centre().y});
    // The colour alone picks out the tip, because nothing is painted in it while the pointer is
    // away.
    auto tip = widget_test::bounds(widget_test::vertices(h, theme::DARK.popup));
    ASSERT_TRUE(tip);
    EXPECT_GT(tip->min.x, plot.min.x + 20);
    draw({plot.max.x - 1, plot.centre().y});
    tip = widget_test::bounds(widget_test::vertices(h, theme::DARK.popup));
    ASSERT_TRUE(tip);
    // One unit from the right edge there is no room for the tip on that side, so it must end to
    // the left of the plot's edge instead of running past it.
    EXPECT_LT(tip->max.x, plot.max.x);
    // The dots of both series sit on the newest sample.
    EXPECT_TRUE(widget_test::painted(h, theme::DARK.field_border));
}

}  // namespace
