// What an items chart works out from the samples: the points of its window (sample and hold, the
// newest at the right edge), the current, minimum, average and maximum of its statistics table,
// when it works them out again, and the units it would mix on one axis.
#include "chart_fixture.hpp"

#include <opc_ui/views/chart/series_choice.hpp>
#include <opc_ui/views/chart/series_figures.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using opc_ui::items::HistorySample;
using opc_ui::views::chart::Window;

// NaN is unequal even to itself, which is why the statistics below are compared as texts and not
// as numbers.
constexpr double figures_nan = std::numeric_limits<double>::quiet_NaN();

// A window is its newest time, its number of points and the milliseconds between them. Counting
// back from 2500 with 4 points 1000 apart gives -500, 500, 1500 and 2500; nothing was sampled by
// -500, so that point is dropped and the rest are 1, 1, 5.
TEST(ChartFigures, PointsHoldTheLastSampleAtEachPointTime) {
    struct Case {
        const char* name;
        std::vector<HistorySample> samples;
        Window window;
        std::vector<float> points;
    };
    // In "starts_late_so_fewer_points" the times run from 4000 to 8000 and the first sample is at
    // 7000, so only two points remain. A series that ended early is held instead: its last 2 is
    // repeated up to the newest time, 3000.
    const std::vector<Case> cases{
        {"one_sample_per_point", {{0, 1}, {1000, 2}, {2000, 3}}, {2000, 3, 1000}, {1, 2, 3}},
        {"held_between_samples", {{0, 1}, {2500, 5}}, {2500, 4, 1000}, {1, 1, 5}},
        {"last_of_several_in_a_period", {{0, 1}, {400, 2}, {900, 3}, {1000, 4}}, {1000, 2, 1000}, {1, 4}},
        {"starts_late_so_fewer_points", {{7000, 8}, {8000, 9}}, {8000, 5, 1000}, {8, 9}},
        {"newest_time_of_another_series", {{0, 1}, {1000, 2}}, {3000, 4, 1000}, {1, 2, 2, 2}},
        {"older_than_the_window", {{0, 6}}, {10'000, 3, 1000}, {6, 6, 6}},
        {"no_samples", {}, {1000, 3, 1000}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opc_ui::views::chart::window_points(c.samples, c.window), c.points) << c.name;
}

// The window's start is the newest time less points times period: 5000 - 3 * 1000 = 2000. The
// sample of 100 there is left out, and the average is (1 + 2 + 6) / 3 = 3.0.
TEST(ChartFigures, StatisticsCoverTheWindowAndSayWhereThereIsNone) {
    struct Case {
        const char* name;
        std::vector<HistorySample> samples;
        Window window;
        const char* min;
        const char* avg;
        const char* max;
    };
    // Two edges differ from a plain average. When every sample is older than the window, the last
    // one is still held and gives all three figures, 7.5. A single NaN spoils the average but is
    // passed over by the minimum and maximum.
    const std::vector<Case> cases{
        // The window is (2000, 5000]: the sample at 2000 is just outside it.
        {"open_start_closed_end", {{2000, 100}, {3000, 1}, {4000, 2}, {5000, 6}}, {5000, 3, 1000}, "1.0", "3.0", "6.0"},
        {"last_sample_older_than_the_window", {{0, 4.25}, {1000, 7.5}}, {60'000, 3, 1000}, "7.5", "7.5", "7.5"},
        {"all_nan", {{1000, figures_nan}, {2000, figures_nan}}, {2000, 3, 1000}, "\u2014", "\u2014", "\u2014"},
        {"one_nan_among_numbers", {{1000, 3}, {2000, figures_nan}, {3000, -1}}, {3000, 3, 1000}, "-1.0", "\u2014", "3.0"},
        {"no_samples", {}, {3000, 3, 1000}, "\u2014", "\u2014", "\u2014"},
    };
    for (const Case& c : cases) {
        const auto stats = opc_ui::views::chart::window_stats(c.samples, c.window);
        EXPECT_EQ(opc_ui::views::chart::stats_text(stats.min, 1), c.min) << c.name;
        EXPECT_EQ(opc_ui::views::chart::stats_text(stats.avg, 1), c.avg) << c.name;
        EXPECT_EQ(opc_ui::views::chart::stats_text(stats.max, 1), c.max) << c.name;
    }
}

// The series share one right edge. A's last sample is at 2000 ms past the start and B's only one
// at 9000, so 9000 wins; C has no samples and adds nothing. With C alone there is no time at all.
TEST(ChartFigures, TheNewestTimeIsTheLatestLastSampleOfAnySeries) {
    auto a = opc_ui_test::chart_row(1, "A");
    a.history = opc_ui_test::samples_every_second({1, 2, 3});
    auto b = opc_ui_test::chart_row(2, "B");
    b.history = opc_ui_test::samples_every_second({1}, opc_ui_test::chart_t0_ms + 9000);
    const auto c = opc_ui_test::chart_row(3, "C");  // no samples
    const std::vector<const opc_ui::items::ItemRow*> all{&a, &b, &c};
    EXPECT_EQ(opc_ui::views::chart::newest_time(all), opc_ui_test::chart_t0_ms + 9000);
    EXPECT_EQ(opc_ui::views::chart::newest_time(std::vector<const opc_ui::items::ItemRow*>{&c}), std::nullopt);
}

// The revision tells whether the figures were worked out again: it stays put for unchanged samples
// and window, and grows otherwise.
TEST(ChartFigures, PointsAreWorkedOutAgainOnlyWhenSamplesOrTheWindowMove) {
    auto a = opc_ui_test::chart_row(1, "A");
    a.history = opc_ui_test::samples_every_second({1, 2, 3});
    const std::vector<const opc_ui::items::ItemRow*> series{&a};
    opc_ui::views::chart::FiguresCache cache;
    // The window has room for 120 points but the samples cover only three seconds, so the series
    // has three.
    const Window window{opc_ui_test::chart_t0_ms + 2000, 120, 1000};
    opc_ui::views::chart::refresh_figures(cache, series, window);
    ASSERT_EQ(cache.series.size(), 1u);
    EXPECT_EQ(cache.series[0].points, (std::vector<float>{1, 2, 3}));
    const std::uint64_t first = cache.revision;

    opc_ui::views::chart::refresh_figures(cache, series, window);
    EXPECT_EQ(cache.revision, first) << "the same samples and window";

    a.history = opc_ui_test::samples_every_second({1, 2, 3, 4});
    Window later = window;
    // The window moves on by one period along with the new sample; with the old newest time the
    // sample would lie past the right edge.
    later.newest_ms += 1000;
    opc_ui::views::chart::refresh_figures(cache, series, later);
    EXPECT_GT(cache.revision, first) << "a new sample";
    EXPECT_EQ(cache.series[0].points, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(opc_ui::views::chart::stats_text(cache.series[0].stats.avg, 1), "2.5");
}

// The fixture's rows hold the Double 21.5, so the row without a unit is listed as "Double". Units
// come in the order they first appear, and the second °C adds no entry.
TEST(ChartFigures, AnEmptyUnitCountsAsTheValuesType) {
    auto celsius = opc_ui_test::chart_row(1, "Temperature", "\u00b0C");
    auto bare = opc_ui_test::chart_row(2, "Ratio", "");
    auto again = opc_ui_test::chart_row(3, "Outlet", "\u00b0C");
    const std::vector<const opc_ui::items::ItemRow*> series{&celsius, &bare, &again};
    EXPECT_EQ(opc_ui::views::chart::series_units(series), (std::vector<std::string>{"\u00b0C", "Double"}));
}

}  // namespace
