/*
 * Walks a history series once, in time order, and splits it into lines to draw and bands where no
 * line runs. For raw reads the usual spacing is measured first. Then a drawable point extends or
 * opens a run and ends an open bad band, while any other point closes the run and opens a bad band
 * unless one is open. Whatever is still open after the last point is closed behind the loop.
 */
#include <opc_ui/history/history_state.hpp>

#include <opc_core/value.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc_ui::history {
namespace {

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t min_points_for_gaps = 4;
constexpr std::size_t min_spacings_for_gaps = 3;
constexpr std::int64_t gap_factor = 3;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? int64_max : std::numeric_limits<std::int64_t>::min();
}

// Three times the median of the positive spacings (the upper middle one for an even count); none
// with too few points or spacings to tell a gap from the usual rhythm.
std::optional<std::int64_t> gap_threshold(std::span<const HistoryPoint> points) {
    if (points.size() < min_points_for_gaps) return std::nullopt;
    std::vector<std::int64_t> spacings;
    for (std::size_t i = 1; i < points.size(); ++i) {
        std::int64_t step = 0;
        // Equal times, steps backwards and differences that overflow say nothing of the rhythm and
        // are left out, so four points may still give too few spacings.
        if (!__builtin_sub_overflow(points[i].time_ms, points[i - 1].time_ms, &step) && step > 0)
            spacings.push_back(step);
    }
    if (spacings.size() < min_spacings_for_gaps) return std::nullopt;
    const auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
    // Only the middle element has to be in its place. Spacings 10, 10, 10 and 50 have their middle
    // at index 2, so the threshold is 30 and the step of 50 is a gap.
    std::nth_element(spacings.begin(), middle, spacings.end());
    return *middle > int64_max / gap_factor ? int64_max : *middle * gap_factor;
}

struct Walk {
    HistoryShape shape;
    std::optional<std::size_t> run_start;
    std::optional<std::int64_t> bad_since;

    void close_run(std::size_t end) {
        if (run_start) shape.runs.push_back({*run_start, end});
        run_start.reset();
    }
    void take_range(double value) {
        // The first value sets both ends, as the zeros they start with could otherwise pull the
        // range to 0.
        if (!shape.plottable) {
            shape.plottable = true;
            shape.min = shape.max = value;
            return;
        }
        shape.min = std::min(shape.min, value);
        shape.max = std::max(shape.max, value);
    }
};

bool is_gap(std::span<const HistoryPoint> points, std::size_t i, std::optional<std::int64_t> threshold) {
    // After a point that cannot be drawn the bad band already covers the time, so no gap is added
    // on top.
    if (!threshold || i == 0 || !drawable(points[i - 1])) return false;
    std::int64_t step = 0;
    if (__builtin_sub_overflow(points[i].time_ms, points[i - 1].time_ms, &step)) return true;
    return step > *threshold;
}

}  // namespace

bool drawable(const HistoryPoint& point) {
    return point.numeric && std::isfinite(point.value) && !opc_core::is_bad(point.status);
}

// g++ 12 at -O3 reports the walk's run start and bad-band start as maybe uninitialised where they
// are read only when engaged (a false positive, GCC bug 80635).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
HistoryShape history_shape(std::span<const HistoryPoint> points, std::optional<std::int64_t> interval_ms) {
    const std::optional<std::int64_t> threshold = interval_ms ? std::nullopt : gap_threshold(points);
    Walk walk;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const HistoryPoint& point = points[i];
        if (!drawable(point)) {
            // The run's end is exclusive: with points 0 and 1 drawable, 2 Bad and 3 drawable, and
            // no gap, the runs are [0, 2) and [3, 4).
            walk.close_run(i);
            if (!walk.bad_since) walk.bad_since = point.time_ms;
            continue;
        }
        walk.take_range(point.value);
        if (walk.bad_since) walk.shape.bands.push_back({*walk.bad_since, point.time_ms, true});
        walk.bad_since.reset();
        if (is_gap(points, i, threshold)) {
            walk.close_run(i);
            walk.shape.bands.push_back({points[i - 1].time_ms, point.time_ms, false});
        }
        if (!walk.run_start) walk.run_start = i;
    }
    walk.close_run(points.size());
    if (walk.bad_since) {
        // `bad_since` is set from a point, so `points.back()` exists here. Without an interval, a
        // lone Bad point at the end gives a band of zero length.
        const std::int64_t end = saturating_add(points.back().time_ms, interval_ms.value_or(0));
        walk.shape.bands.push_back({*walk.bad_since, std::max(end, *walk.bad_since), true});
    }
    std::ranges::stable_sort(walk.shape.bands, [](const HistoryBand& a, const HistoryBand& b) {
        return a.start_ms != b.start_ms ? a.start_ms < b.start_ms : a.end_ms < b.end_ms;
    });
    return std::move(walk.shape);
}
#pragma GCC diagnostic pop

}  // namespace opc_ui::history
