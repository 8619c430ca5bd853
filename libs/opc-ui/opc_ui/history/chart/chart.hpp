// The history view's chart: the read's good values as lines that stop at every gap, the gaps and
// runs of Bad values as bands, a value axis and five times under the plot, and a tip for the point
// or gap under the pointer, which a click selects.
//
// The history chart's two-row tip beside the pointer: a caption and a value on each row, in a box
// at least 140 px wide that flips to the pointer's left near the chart's right edge.
//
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

#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::history::chart {

inline constexpr float chart_height = 230;

struct ChartInput {
    const opc_ui::history::HistoryResult* result = nullptr;
    std::string_view label;  // the series' name in the header and the tip
    std::string_view unit;   // empty without one
    bool processed = false;
};

// The point nearest in time to `time_ms` (of two equally near the earlier); none without points.
std::optional<std::size_t> nearest_point(std::span<const opc_ui::history::HistoryPoint> points, double time_ms);

// The band holding `time_ms`, none outside every band.
std::optional<std::size_t> band_at(std::span<const opc_ui::history::HistoryBand> bands, double time_ms);

// Draws the chart over the available width and `chart_height`; a click writes the selection.
void show(tessel_ui::Ui& ui, tessel_ui::Id id, const ChartInput& in, std::optional<history::HistorySelection>& selection);

struct TipTexts {
    std::string_view caption_1;
    std::string_view value_1;
    std::string_view caption_2;
    std::string_view value_2;
};

// The box the tip takes for texts of these widths.
tessel_ui::Rect tip_box(float row_1_width, float row_2_width, ImVec2 pointer, const tessel_ui::Rect& clip);

// `painter` paints over everything (the tooltip layer); returns the box.
tessel_ui::Rect hover_tip(const tessel_ui::Painter& painter, const TipTexts& texts, const tessel_ui::theme::Colours& c,
                          ImVec2 pointer, const tessel_ui::Rect& clip);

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
