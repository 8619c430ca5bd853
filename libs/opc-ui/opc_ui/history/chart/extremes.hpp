// The points a history chart keeps of a run that crowds into one pixel column: its first, highest,
// lowest and last, so the line still reaches every peak and trough however many values it thins.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace opc_ui::history::chart {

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

}  // namespace opc_ui::history::chart
