#include <opc_ui/views/chart/series_figures.hpp>

#include <opc_ui/views/texts.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::views::chart {
namespace {

std::span<const items::HistorySample> samples_of(const items::SharedHistory& history) {
    return history ? std::span<const items::HistorySample>(*history) : std::span<const items::HistorySample>();
}

std::int64_t point_time(const Window& w, std::size_t k) {
    return w.newest_ms - w.period_ms * static_cast<std::int64_t>(w.points - 1 - k);
}

// The first point whose time is not before `first_ms`.
std::size_t first_point(const Window& w, std::int64_t first_ms) {
    if (w.period_ms <= 0) return point_time(w, 0) >= first_ms ? 0 : w.points;
    if (first_ms > w.newest_ms) return w.points;
    const auto steps_back = static_cast<std::uint64_t>((w.newest_ms - first_ms) / w.period_ms);
    return w.points - 1 - static_cast<std::size_t>(std::min<std::uint64_t>(steps_back, w.points - 1));
}

// The first sample later than `time_ms`.
std::size_t first_after(std::span<const items::HistorySample> samples, std::int64_t time_ms) {
    const auto at = std::ranges::upper_bound(samples, time_ms, {}, &items::HistorySample::time_ms);
    return static_cast<std::size_t>(at - samples.begin());
}

bool still_valid(const SeriesFigures& f, const items::SharedHistory& samples, const Window& w) {
    return f.samples == samples && f.newest_ms == w.newest_ms && f.points_wanted == w.points && f.period_ms == w.period_ms;
}

}  // namespace

std::optional<std::int64_t> newest_time(std::span<const items::ItemRow* const> rows) {
    std::optional<std::int64_t> newest;
    for (const items::ItemRow* row : rows) {
        const auto samples = samples_of(row->history);
        if (!samples.empty()) newest = std::max(newest.value_or(samples.back().time_ms), samples.back().time_ms);
    }
    return newest;
}

std::vector<float> window_points(std::span<const items::HistorySample> samples, const Window& window) {
    std::vector<float> points;
    if (samples.empty() || window.points == 0) return points;
    std::size_t k = first_point(window, samples.front().time_ms);
    if (k >= window.points) return points;
    points.reserve(window.points - k);
    // Sample and hold: the walk moves forward only, so a whole window costs one pass over its samples.
    std::size_t held = first_after(samples, point_time(window, k)) - 1;
    for (; k < window.points; ++k) {
        const std::int64_t t = point_time(window, k);
        while (held + 1 < samples.size() && samples[held + 1].time_ms <= t) ++held;
        points.push_back(static_cast<float>(samples[held].value));
    }
    return points;
}

WindowStats window_stats(std::span<const items::HistorySample> samples, const Window& window) {
    WindowStats stats;
    if (samples.empty()) return stats;
    const std::int64_t start = window.newest_ms - window.period_ms * static_cast<std::int64_t>(window.points);
    const std::size_t from = first_after(samples, start);
    const std::size_t to = first_after(samples, window.newest_ms);
    if (from >= to) {
        stats.min = stats.avg = stats.max = samples.back().value;
        return stats;
    }
    // Comparisons with NaN are false, so NaN samples leave the minimum and maximum alone.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double v = samples[i].value;
        if (v < lo) lo = v;
        if (v > hi) hi = v;
        sum += v;
    }
    stats.min = lo;
    stats.max = hi;
    stats.avg = sum / static_cast<double>(to - from);
    return stats;
}

void refresh_figures(FiguresCache& cache, std::span<const items::ItemRow* const> series, const Window& window) {
    bool moved = cache.series.size() != series.size();
    cache.series.resize(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        SeriesFigures& figures = cache.series[i];
        const items::SharedHistory& history = series[i]->history;
        if (still_valid(figures, history, window)) continue;
        const auto samples = samples_of(history);
        figures = SeriesFigures{history, window.newest_ms, window.points, window.period_ms,
                                window_points(samples, window), window_stats(samples, window)};
        moved = true;
    }
    if (moved) ++cache.revision;
}

std::vector<std::string> series_units(std::span<const items::ItemRow* const> series) {
    std::vector<std::string> units;
    for (const items::ItemRow* row : series) {
        std::string unit = row->units.empty() ? views::value_type_text(row->value) : row->units;
        if (std::ranges::find(units, unit) == units.end()) units.push_back(std::move(unit));
    }
    return units;
}

}  // namespace opc_ui::views::chart
