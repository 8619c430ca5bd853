// The lines of a history chart as positions inside its plot, worked out once for a read and a
// plot size and kept until either changes: a read of a million points is thinned to a few points
// per pixel column once, not every frame.
//
// The points a history chart keeps of a run that crowds into one pixel column: its first, highest,
// lowest and last, so the line still reaches every peak and trough however many values it thins.
//
// The history chart's axes: the value range it plots (widened when flat, 0..1 without one), the
// tick step and the decimals of its labels, and the ticks within the range.
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::history::chart {

struct ValueRange {
    double min = 0;
    double max = 1;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// The read's range, 0..1 without one or with bounds that are not finite; a range narrower than
// 1e-9 is widened by 1 on each side.
ValueRange plotted_range(std::optional<ValueRange> read);

struct Ticks {
    double step = 1;
    std::uint16_t decimals = 0;
    std::vector<double> values;  // from the lowest multiple of the step in range upwards
};

// A step of 1, 2, 2.5, 5 or 10 times a power of ten near a third of the range; at most 20 ticks.
Ticks value_ticks(ValueRange range);

struct ChartPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

using PointOrder = bool (*)(const ChartPoint& a, const ChartPoint& b);

// a lies higher in value than b (a.y > b.y); NaN is never higher.
bool higher(const ChartPoint& a, const ChartPoint& b);
// a lies lower in value than b (b.y > a.y); NaN is never lower.
bool lower(const ChartPoint& a, const ChartPoint& b);

// The first of the first `n` points (n at least 1) that no later one beats by `beats`.
std::size_t extreme_index(std::size_t n, std::span<const ChartPoint> points, PointOrder beats);

// The run's points with every bucket of more than 4 consecutive points whose x rounds to one pixel
// cut to its first, highest, lowest and last point (in index order, each once); the values are
// the points' y before they become screen positions.
std::vector<ChartPoint> thinned(std::span<const ChartPoint> points);

// What the lines were made from; equal keys give equal lines.
struct LinesKey {
    std::uint64_t serial = 0;  // the read's: another read can bring as many points over the same range
    std::string node_text;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint64_t pages = 0;
    std::size_t points = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const LinesKey&, const LinesKey&) = default;
};

struct ChartLines {
    LinesKey key;
    std::vector<std::vector<ImVec2>> lines;  // from the plot's top left corner; one per run of 2+ points
    std::vector<ImVec2> dots;                // runs of one good point, and every point of a read of 80 or fewer
};

// The time span the horizontal axis covers: first to last point, at least 1 ms.
struct TimeSpan {
    std::int64_t first = 0;
    std::int64_t span = 1;
};
TimeSpan time_span(const opc_ui::history::HistoryResult& result);

LinesKey lines_key(const opc_ui::history::HistoryResult& result, ImVec2 plot_size);

// Each run's good points as positions, thinned when a run has more than twice the plot's width.
ChartLines chart_lines(const opc_ui::history::HistoryResult& result, ValueRange range, ImVec2 plot_size);

}  // namespace opc_ui::history::chart
