// A chart whose series slide (values dropped at the front, the last ones replaced, new ones
// appended) keeps its decimation and value axis between revisions: after every step of a table
// of slides it draws exactly what a chart worked out afresh draws, and its kept columns give
// exactly the indexes `decimate` gives.
#include "widget_support.hpp"

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/chart_columns.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessel_ui;
namespace chart = tessel_ui::widgets::chart;
using tessel_ui::testing::Harness;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One change to a series: the first `dropped` values go, `replaced` of the last ones are given
// new values, then `appended` new values come at the back.
struct Step {
    std::size_t dropped = 0;
    std::size_t replaced = 0;
    std::size_t appended = 0;
};

struct Case {
    const char* name;
    std::size_t start;  // values before the first step
    std::vector<Step> steps;
    float (*value)(std::size_t k);  // the k-th value ever made
};

float wave(std::size_t k) { return float(std::sin(double(k) * 0.013) * 40 + double(k % 7)); }
float flat(std::size_t) { return 5; }
float ramp_down(std::size_t k) { return -float(k); }
float with_gaps(std::size_t k) { return k % 11 == 3 ? nan : k % 13 == 5 ? inf : k % 17 == 8 ? -inf : wave(k); }
float mostly_missing(std::size_t k) { return k % 97 == 0 ? float(k % 5) : nan; }

std::vector<Case> cases() {
    const std::vector<Step> window_moves(12, Step{3, 0, 3});
    return {
        {"appends_inside_the_window", 700, {{0, 0, 1}, {0, 0, 1}, {0, 0, 25}, {0, 0, 90}}, wave},
        {"window_moves_by_one", 900, std::vector<Step>(12, Step{1, 0, 1}), wave},
        {"window_moves_by_a_few", 900, window_moves, with_gaps},
        {"window_moves_past_whole_columns", 900, {{40, 0, 40}, {130, 0, 130}, {0, 0, 5}}, wave},
        {"last_values_replaced", 900, {{1, 1, 1}, {0, 3, 3}, {2, 10, 4}}, wave},
        {"every_value_equal", 900, std::vector<Step>(6, Step{2, 0, 2}), flat},
        {"values_only_fall", 900, std::vector<Step>(6, Step{5, 0, 5}), ramp_down},
        {"not_a_number_and_infinities", 900, std::vector<Step>(8, Step{7, 1, 7}), with_gaps},
        {"hardly_a_finite_value", 900, std::vector<Step>(8, Step{50, 0, 50}), mostly_missing},
        {"shrinks_then_grows", 900, {{300, 0, 10}, {200, 0, 0}, {0, 0, 250}}, wave},
        {"down_to_one_value", 900, {{899, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 3}}, wave},
    };
}

// The series' values after each step, with the slide that led there.
struct Walk {
    std::vector<float> values;
    std::size_t made = 0;
    float (*value)(std::size_t);

    Walk(std::size_t start, float (*v)(std::size_t)) : value(v) {
        while (made < start) values.push_back(value(made++));
    }
    // Applies `step`: how many values went, and how many stand as they were, now first.
    std::pair<std::size_t, std::size_t> apply(const Step& step) {
        const std::size_t dropped = std::min(step.dropped, values.size());
        values.erase(values.begin(), values.begin() + std::ptrdiff_t(dropped));
        const std::size_t replaced = std::min(step.replaced, values.size());
        for (std::size_t i = values.size() - replaced; i < values.size(); ++i) values[i] = value(made++);
        for (std::size_t i = 0; i < step.appended; ++i) values.push_back(value(made++));
        return {dropped, values.size() - replaced - step.appended};
    }
};

std::vector<std::pair<float, float>> points_of(const std::vector<ImVec2>& vertices) {
    std::vector<std::pair<float, float>> out;
    for (ImVec2 v : vertices) out.emplace_back(v.x, v.y);
    return out;
}

TEST(ChartSlide, KeptColumnsGiveTheIndexesOfAFreshDecimation) {
    for (const Case& c : cases()) {
        for (const std::size_t bucket : {2u, 7u, 64u}) {
            Walk walk(c.start, c.value);
            chart::SlidingColumns columns(walk.values, bucket);
            for (std::size_t s = 0; s < c.steps.size(); ++s) {
                const auto [dropped, kept] = walk.apply(c.steps[s]);
                columns.slide(walk.values, dropped, kept);
                const chart::SlidingColumns::Decimation got = columns.decimation(walk.values);
                // decimate's bucket is the longest series over the plot width.
                EXPECT_EQ(got.indexes, chart::decimate(walk.values, bucket, 1.0f)) << c.name << " bucket " << bucket << " step " << s;
                const chart::Series series{std::nullopt, "s", walk.values, "", {}};
                const chart::ValueAxis fresh = chart::value_axis(std::span(&series, 1), std::nullopt);
                const bool any = got.range.has_value();
                EXPECT_EQ(any, std::ranges::any_of(walk.values, [](float v) { return std::isfinite(v); })) << c.name;
                if (any) {
                    const std::vector<float> extremes{got.range->first, got.range->second};
                    const chart::Series bounds{std::nullopt, "s", extremes, "", {}};
                    const chart::ValueAxis from_range = chart::value_axis(std::span(&bounds, 1), std::nullopt);
                    EXPECT_EQ(from_range.bottom, fresh.bottom) << c.name << " step " << s;
                    EXPECT_EQ(from_range.top, fresh.top) << c.name << " step " << s;
                }
            }
        }
    }
}

// Two series slide together, as a live chart's lines do, one of them by the table's steps and
// the other appending as many values as the first ends up with; each frame of the sliding chart
// paints the lines and ticks a fresh chart paints.
TEST(ChartSlide, ASlidingChartDrawsWhatAFreshOneDraws) {
    for (const Case& c : cases()) {
        Harness sliding_h;
        Harness fresh_h;
        Walk walk(c.start, c.value);
        std::vector<float> other(c.start, 1);
        std::uint64_t revision = 1;
        auto draw = [&](Harness& h, std::optional<std::vector<std::optional<chart::Slide>>> slides) {
            const std::vector<chart::Series> series{
                {std::nullopt, "walk", walk.values, "", theme::DARK.series_1},
                {std::nullopt, "other", other, "", theme::DARK.series_2}};
            h.frame([&](Ui& ui) {
                ui.child(Rect({0, 0}, {400, 300}), [&](Ui& inner) {
                    const chart::Chart shown{.decimals = std::nullopt, .id = inner.make_id("chart"), .series = series,
                                             .interval = 1, .height = 150, .fill = false, .legend = false};
                    if (slides) chart::show(inner, shown, revision, *slides);
                    else chart::show(inner, shown);
                });
            });
        };
        const std::vector<std::optional<chart::Slide>> first(2, chart::Slide{0, 0, 0});
        draw(sliding_h, first);
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const auto [dropped, kept] = walk.apply(c.steps[s]);
            const std::size_t other_kept = other.size();
            other.resize(std::max(other.size(), walk.values.size()), float(s));
            const std::vector<std::optional<chart::Slide>> slides{chart::Slide{revision, dropped, kept},
                                                                  chart::Slide{revision, 0, other_kept}};
            ++revision;
            draw(sliding_h, slides);
            draw(fresh_h, std::nullopt);
            for (const Colour colour : {theme::DARK.series_1, theme::DARK.series_2, theme::DARK.text_muted})
                EXPECT_EQ(points_of(widget_test::vertices(sliding_h, colour)), points_of(widget_test::vertices(fresh_h, colour)))
                    << c.name << " step " << s;
        }
    }
}

}  // namespace
