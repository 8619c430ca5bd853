/*
 * Cuts a run of points down to what can be seen at pixel resolution. thinned splits the run into
 * stretches of neighbouring points that round to the same x, and keep_bucket copies a short
 * stretch whole or picks its telling points through extreme_index.
 */
#include <opc_ui/history/chart/extremes.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::history::chart {
namespace {

constexpr std::size_t kept_from = 5;  // a bucket this long keeps only its four telling points

void keep_bucket(std::span<const ChartPoint> bucket, std::vector<ChartPoint>& out) {
    if (bucket.size() < kept_from) {
        out.insert(out.end(), bucket.begin(), bucket.end());
        return;
    }
    std::array<std::size_t, 4> kept{0, extreme_index(bucket.size(), bucket, higher), extreme_index(bucket.size(), bucket, lower),
                                    bucket.size() - 1};
    // Sorting restores the points' order along the line and brings equal indices together for
    // unique: a steadily rising bucket of 6 gives 0, 5, 0, 5 and keeps 0 and 5.
    std::ranges::sort(kept);
    const auto end = std::unique(kept.begin(), kept.end());
    for (auto i = kept.begin(); i != end; ++i) out.push_back(bucket[*i]);
}

}  // namespace

bool higher(const ChartPoint& a, const ChartPoint& b) { return a.y > b.y; }

bool lower(const ChartPoint& a, const ChartPoint& b) { return b.y > a.y; }

std::size_t extreme_index(std::size_t n, std::span<const ChartPoint> points, PointOrder beats) {
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < n && i < points.size(); ++i)
        if (beats(points[i], points[chosen])) chosen = i;
    return chosen;
}

std::vector<ChartPoint> thinned(std::span<const ChartPoint> points) {
    std::vector<ChartPoint> out;
    out.reserve(std::min<std::size_t>(points.size(), 4096));
    std::size_t first = 0;
    while (first < points.size()) {
        const float column = std::round(points[first].x);
        // Each bucket takes its first point unconditionally, so the outer loop moves on every
        // time.
        std::size_t end = first + 1;
        while (end < points.size() && std::round(points[end].x) == column) ++end;
        keep_bucket(points.subspan(first, end - first), out);
        first = end;
    }
    return out;
}

}  // namespace opc_ui::history::chart
