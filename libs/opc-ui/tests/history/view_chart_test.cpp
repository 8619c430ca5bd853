// The history chart's arithmetic: the extreme points a crowded pixel column keeps, the thinning of
// a long run, the value axis and its ticks, the point or gap under the pointer and where the tip
// goes; a chart drawn in the harness whose hover and click select a point and a gap, and one that
// draws each read of the history step with its own line when two reads cover the same range.
#include "history_view_screen.hpp"
#include "ops_fixture.hpp"

#include <opc_ui/history/flow.hpp>

#include <opc_ui/history/chart/chart.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using history_screen::HistoryScreen;
namespace h = history_screen::h;
using history_screen::hour;
using history_screen::number;
using history_screen::read_of;
namespace chart = opc_ui::history::chart;
using chart::ChartPoint;

constexpr float chart_nan = std::numeric_limits<float>::quiet_NaN();

TEST(HistoryViewChart, ExtremeIndexPicksTheFirstHighestAndLowest) {
    const std::vector<ChartPoint> points{{0, 3}, {1, 7}, {2, 7}, {3, -1}, {4, -1}, {5, 9}};
    EXPECT_EQ(chart::extreme_index(5, points, chart::higher), 1u) << "equal y: the first; the sixth is past n";
    EXPECT_EQ(chart::extreme_index(5, points, chart::lower), 3u);
    EXPECT_EQ(chart::extreme_index(6, points, chart::higher), 5u);
    EXPECT_EQ(chart::extreme_index(1, points, chart::lower), 0u);
    const std::vector<ChartPoint> with_nan{{0, 2}, {1, chart_nan}, {2, 1}, {3, chart_nan}};
    EXPECT_EQ(chart::extreme_index(4, with_nan, chart::higher), 0u) << "NaN never replaces the choice";
    EXPECT_EQ(chart::extreme_index(4, with_nan, chart::lower), 2u);
}

TEST(HistoryViewChart, ACrowdedColumnKeepsFirstHighestLowestAndLast) {
    // Six points in pixel 0, four in pixel 1, one in pixel 2.
    const std::vector<ChartPoint> points{{0, 5}, {0.1f, 9}, {0.2f, 1}, {0.3f, 4}, {0.4f, 9}, {0.45f, 3},
                                         {1, 2}, {1.1f, 8}, {1.2f, 0}, {1.3f, 5}, {2, 6}};
    const std::vector<ChartPoint> kept = chart::thinned(points);
    const std::vector<ChartPoint> expected{{0, 5}, {0.1f, 9}, {0.2f, 1}, {0.45f, 3}, {1, 2}, {1.1f, 8}, {1.2f, 0}, {1.3f, 5}, {2, 6}};
    EXPECT_EQ(kept, expected) << "a bucket of four keeps all";
    const std::vector<ChartPoint> first_is_highest{{0, 9}, {0.1f, 1}, {0.2f, 2}, {0.3f, 3}, {0.4f, 4}};
    EXPECT_EQ(chart::thinned(first_is_highest), (std::vector<ChartPoint>{{0, 9}, {0.1f, 1}, {0.4f, 4}})) << "each point once";
}

TEST(HistoryViewChart, TheValueAxis) {
    EXPECT_EQ(chart::plotted_range(std::nullopt), (chart::ValueRange{0, 1}));
    EXPECT_EQ(chart::plotted_range(chart::ValueRange{4, 4}), (chart::ValueRange{3, 5})) << "a flat read is widened";
    EXPECT_EQ(chart::plotted_range(chart::ValueRange{0, std::numeric_limits<double>::infinity()}), (chart::ValueRange{0, 1}));
    const chart::Ticks tenths = chart::value_ticks({0, 0.3});
    EXPECT_DOUBLE_EQ(tenths.step, 0.1);
    EXPECT_EQ(tenths.decimals, 1);
    EXPECT_EQ(tenths.values.size(), 4u);
    const chart::Ticks whole = chart::value_ticks({3, 97});
    EXPECT_EQ(whole.step, 50);
    EXPECT_EQ(whole.decimals, 0);
    EXPECT_EQ(whole.values, (std::vector<double>{50}));
    EXPECT_EQ(chart::value_ticks({0, 7.5}).step, 2.5);
    const chart::Ticks huge = chart::value_ticks({1e12, 1e12 + 2e-4});
    EXPECT_LE(huge.values.size(), 20u) << "a step too small to move a huge value stops";
}

TEST(HistoryViewChart, ThePointAndGapUnderThePointer) {
    const std::vector<h::HistoryPoint> points{number(1000, 1), number(2000, 2), number(4000, 3)};
    EXPECT_EQ(chart::nearest_point(points, 1500), 0u) << "halfway: the earlier";
    EXPECT_EQ(chart::nearest_point(points, 1501), 1u);
    EXPECT_EQ(chart::nearest_point(points, 0), 0u);
    EXPECT_EQ(chart::nearest_point(points, 9000), 2u);
    EXPECT_EQ(chart::nearest_point({}, 9000), std::nullopt);
    const std::vector<h::HistoryBand> bands{{2000, 4000, false}};
    EXPECT_EQ(chart::band_at(bands, 3000), 0u);
    EXPECT_EQ(chart::band_at(bands, 4500), std::nullopt);
}

TEST(HistoryViewChart, TheTipFlipsNearTheRightEdgeAndKeepsItsLeastWidth) {
    const tessel_ui::Rect clip{{0, 0}, {800, 230}};
    const tessel_ui::Rect right = chart::tip_box(50, 60, {100, 40}, clip);
    EXPECT_EQ(right.min.x, 112);
    EXPECT_EQ(right.width(), 140) << "124 + 16 at least";
    EXPECT_EQ(right.height(), 44);
    const tessel_ui::Rect flipped = chart::tip_box(200, 60, {700, 40}, clip);
    EXPECT_EQ(flipped.max.x, 688);
    EXPECT_EQ(flipped.width(), 216);
}

TEST(HistoryViewChart, LinesStopAtGapsAndDotsGoAbove80Samples) {
    std::vector<h::HistoryPoint> points;
    for (int i = 0; i < 80; ++i) points.push_back(number(history_screen::oct13 + (i < 40 ? i : i + 100) * 1000, i % 7));
    const h::HistoryResult gappy = read_of(points, history_screen::oct13, history_screen::oct13 + hour);
    ASSERT_EQ(gappy.shape.runs.size(), 2u);
    const chart::ChartLines lines = chart::chart_lines(gappy, {0, 6}, {400, 200});
    EXPECT_EQ(lines.lines.size(), 2u) << "nothing joins across the gap";
    EXPECT_EQ(lines.dots.size(), 80u);
    points.push_back(number(history_screen::oct13 + 180'000, 3));  // the second run goes on
    EXPECT_TRUE(chart::chart_lines(read_of(points, history_screen::oct13, history_screen::oct13 + hour), {0, 6}, {400, 200}).dots.empty()) << "81 samples";

    std::vector<h::HistoryPoint> bad_inside{number(history_screen::oct13, 1), number(history_screen::oct13 + 1000, 0, 0x80000000), number(history_screen::oct13 + 2000, 3)};
    const h::HistoryResult with_bad = read_of(bad_inside, history_screen::oct13, history_screen::oct13 + hour);
    const chart::ChartLines skipped = chart::chart_lines(with_bad, {1, 3}, {400, 200});
    for (const auto& line : skipped.lines)
        for (ImVec2 v : line) EXPECT_NE(v.x, 200) << "the Bad point in the middle is left out";
}

TEST(HistoryViewChart, AMillionPointsBecomeAFewPerPixelColumn) {
    std::vector<h::HistoryPoint> points;
    points.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) points.push_back(number(history_screen::oct13 + i * 10LL, std::sin(i / 1000.0)));
    const h::HistoryResult big = read_of(std::move(points), history_screen::oct13, history_screen::oct13 + 10'000'000);
    const chart::ChartLines lines = chart::chart_lines(big, {-1, 1}, {800, 200});
    std::size_t kept = 0;
    for (const auto& line : lines.lines) kept += line.size();
    EXPECT_LE(kept, 4u * 802) << "at most four a column";
    EXPECT_GT(kept, 800u);
}

TEST(HistoryViewChart, HoverAndClickSelectAPointAndAGap) {
    HistoryScreen s;
    s.form().node = "ns=2;s=Storage.T301.Level";
    s.form().set_up = true;
    std::vector<h::HistoryPoint> points;
    for (int i = 0; i < 20; ++i) points.push_back(number(history_screen::oct13 + 10 * hour + (i < 10 ? i : i + 40) * 1000, i));
    s.form().result = read_of(points, history_screen::oct13 + 10 * hour, history_screen::oct13 + 11 * hour);
    ASSERT_EQ(s.form().result->shape.bands.size(), 1u);
    s.draw();
    const tessel_ui::Rect area = s.harness.rect("history-chart");
    ASSERT_GT(area.width(), 0);
    // The plot spans the 59 s from the first to the last point; the gap is most of it.
    s.harness.move_mouse({area.centre().x, area.centre().y});
    s.draw();
    s.click({area.centre().x, area.centre().y});
    ASSERT_TRUE(s.form().selection);
    EXPECT_EQ(s.form().selection->kind, opc_ui::history::HistorySelection::Kind::Gap);
    s.click({area.max.x - 13, area.centre().y});
    ASSERT_TRUE(s.form().selection);
    EXPECT_EQ(*s.form().selection, (opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Point, 19}));
}

// The request row's index of an aggregate.
std::uint8_t aggregate_index(std::string_view name) {
    const auto& all = opc_ui::history::aggregates;
    return static_cast<std::uint8_t>(std::ranges::find(all, name, &opc_ui::history::AggregateChoice::name) - all.begin());
}

// A server's answer to a processed read: one Good value per 5 min interval from `first_ms`.
opc_ui_test::shared::HistoryPage intervals_from(std::int64_t first_ms, const std::vector<double>& values) {
    opc_ui_test::shared::HistoryPage page;
    for (std::size_t i = 0; i < values.size(); ++i) {
        opc_core::DataValue v;
        v.value = opc_core::Value{opc_core::Variant{values[i]}};
        v.source_timestamp = opc_core::codec::text::ticks_of_unix_ms(first_ms + static_cast<std::int64_t>(i) * 5 * history_screen::minute);
        page.values.push_back(std::move(v));
    }
    return page;
}

TEST(HistoryViewChart, EachReadOfTheSameRangeIsDrawnWithItsOwnLine) {
    HistoryScreen s;
    opc_ui_test::StoppedEngine e;
    e.connect("plc");
    std::vector<opc_ui::history::SentRelease> releases;
    const std::int64_t ten = history_screen::oct13 + 10 * hour;
    s.form().node = "ns=2;s=Storage.T301.Level";
    s.form().set_up = true;
    s.form().mode = opc_ui::history::HistoryMode::Processed;
    s.form().interval = 0;  // 5 min
    s.form().range_preset = opc_ui::history::RangePreset::Custom;  // never cut to whole intervals
    s.form().from_text = "2026-10-13 10:00";
    s.form().to_text = "2026-10-13 10:15";
    // HistoryRead with `aggregate`, the server's answer of `values` through the history step, the view drawn.
    const auto read = [&](std::string_view aggregate, const std::vector<double>& values) {
        s.form().aggregate = aggregate_index(aggregate);
        s.draw();
        s.click(s.harness.rect("HistoryRead").centre());
        ASSERT_TRUE(s.form().run) << aggregate;
        opc_ui::history::step_reads(s.form(), "plc", e.live, e.steady, releases);
        ASSERT_TRUE(s.form().result && s.form().result->in_flight);
        e.answer(s.form().result->in_flight->request, intervals_from(ten, values));
        opc_ui::history::step_reads(s.form(), "plc", e.live, e.steady, releases);
        ASSERT_EQ(s.form().result->status, h::HistoryStatus{h::Done{}});
        ASSERT_EQ(s.form().result->points.size(), values.size());
        s.draw();
    };
    // Whether the line or a dot is drawn near a place of the plot given as fractions of its width
    // from the left and of its height from the top. The plot runs from the 48 px value margin to
    // 12 px before the right edge, under the 22 px header and over the 18 px of times, and spans
    // the 10 min from the first interval to the last.
    const auto drawn_at = [&](float across, float down) {
        const tessel_ui::Rect area = s.harness.rect("history-chart");
        const tessel_ui::Rect plot{{area.min.x + 48, area.min.y + 22}, {area.max.x - 12, area.max.y - 18}};
        const ImVec2 at{plot.min.x + plot.width() * across, plot.min.y + plot.height() * down};
        return tessel_ui::testing::painted_in(s.harness, s.harness.ctx().colours().series_1, {{at.x - 4, at.y - 4}, {at.x + 4, at.y + 4}});
    };

    read("Average", {1, 2, 3});
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(drawn_at(0.5f, 0.5f)) << "2 of 1 to 3 is halfway up";
    EXPECT_FALSE(drawn_at(0.5f, 0));

    read("Maximum", {10, 30, 20});
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(s.reads("Maximum(Level)")) << s.all_text();
    EXPECT_TRUE(drawn_at(0.5f, 0)) << "30 of 10 to 30 is at the top";
    EXPECT_FALSE(drawn_at(0.5f, 0.5f)) << "the Average line is gone";
    EXPECT_TRUE(drawn_at(1, 0.5f)) << "20 is halfway up";
    EXPECT_FALSE(drawn_at(1, 0));
}

}  // namespace
