// The shape of a history series: which points one line joins, where a gap or a stretch of values
// that cannot be drawn stops it, and the value range, over the edges a server's history shows
// (too few points to tell a gap, a step exactly at the threshold, equal times, Bad and text
// points at either end, an aggregate read's interval).
#include <opc_ui/history/history_state.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using opc_ui::history::HistoryBand;
using opc_ui::history::HistoryPoint;
using opc_ui::history::HistoryShape;
using opc_ui::history::PointRun;

constexpr std::uint32_t series_bad = 0x808D0000;        // Bad_NoData
constexpr std::uint32_t uncertain = 0x40000000;  // Uncertain
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

HistoryPoint series_number(std::int64_t s, double value, std::uint32_t status = 0) {
    HistoryPoint p;
    p.time_ms = s * 1000;
    p.numeric = true;
    p.value = value;
    p.status = status;
    return p;
}
HistoryPoint words(std::int64_t s, const char* text) {
    HistoryPoint p;
    p.time_ms = s * 1000;
    p.text = text;
    return p;
}

struct ShapeCase {
    const char* name;
    std::vector<HistoryPoint> points;
    std::optional<std::int64_t> interval_ms;
    bool plottable;
    double min, max;
    std::vector<PointRun> runs;
    std::vector<HistoryBand> bands;
};

const ShapeCase shape_cases[] = {
    {"empty", {}, std::nullopt, false, 0, 0, {}, {}},
    {"one_point", {series_number(5, 2)}, std::nullopt, true, 2, 2, {{0, 1}}, {}},
    {"three_points_are_too_few_for_a_gap", {series_number(0, 1), series_number(1, 2), series_number(11, 3)}, std::nullopt, true, 1, 3,
     {{0, 3}}, {}},
    // Spacings 1, 1, 10, 1 s: the median (index 2 of 4) is 1 s, the threshold 3 s.
    {"a_step_past_three_median_spacings_is_a_gap",
     {series_number(0, 1), series_number(1, 2), series_number(2, 3), series_number(12, 4), series_number(13, 5)}, std::nullopt, true, 1, 5,
     {{0, 3}, {3, 5}}, {{2000, 12000, false}}},
    {"a_step_of_exactly_the_threshold_is_no_gap",
     {series_number(0, 1), series_number(1, 2), series_number(2, 3), series_number(5, 4), series_number(6, 5)}, std::nullopt, true, 1, 5, {{0, 5}}, {}},
    // The positive spacings are 1, 1, 1 s: no gap. Were the four zero spacings counted, the median
    // would be 0 and every step a gap.
    {"equal_times_add_no_spacing",
     {series_number(0, 1), series_number(0, 1), series_number(0, 1), series_number(0, 1), series_number(0, 1), series_number(1, 1), series_number(2, 1), series_number(3, 1)},
     std::nullopt, true, 1, 1, {{0, 8}}, {}},
    {"bad_points_first_make_a_band_up_to_the_first_drawn",
     {series_number(0, 1, series_bad), series_number(1, 9, series_bad), series_number(2, 3), series_number(3, 4)}, std::nullopt, true, 3, 4, {{2, 4}},
     {{0, 2000, true}}},
    {"bad_points_last_end_at_the_last_point", {series_number(0, 1), series_number(1, 2), series_number(2, 7, series_bad), series_number(3, 8, series_bad)},
     std::nullopt, true, 1, 2, {{0, 2}}, {{2000, 3000, true}}},
    {"an_aggregate_read_extends_the_last_band_by_one_interval_and_has_no_gaps",
     {series_number(0, 1), series_number(10, 2), series_number(20, 3), series_number(100, 4), series_number(110, 5, series_bad)}, 10'000, true, 1, 4, {{0, 4}},
     {{110'000, 120'000, true}}},
    {"text_and_non_finite_values_are_never_drawn_and_leave_the_range",
     {words(0, "true"), series_number(1, 5), series_number(2, nan), series_number(3, std::numeric_limits<double>::infinity()),
      series_number(4, 6, uncertain)},
     std::nullopt, true, 5, 6, {{1, 2}, {4, 5}}, {{0, 1000, true}, {2000, 4000, true}}},
    {"nothing_drawable", {words(0, "on"), words(1, "off")}, std::nullopt, false, 0, 0, {}, {{0, 1000, true}}},
};

class Shape : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, RunsBandsAndRange) {
    const ShapeCase& c = GetParam();
    const HistoryShape got = history_shape(c.points, c.interval_ms);
    EXPECT_EQ(got.plottable, c.plottable);
    if (c.plottable) {
        EXPECT_EQ(got.min, c.min);
        EXPECT_EQ(got.max, c.max);
    }
    EXPECT_EQ(got.runs, c.runs);
    EXPECT_EQ(got.bands, c.bands);
}

INSTANTIATE_TEST_SUITE_P(Series, Shape, testing::ValuesIn(shape_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
