/*
 * Turns a read into what the chart draws: line positions, dots, the plotted range and the axis
 * ticks. chart_lines takes each run through run_points, which scales time to pixels but leaves y
 * as the value, then through thinned if the run is crowded, and last through positions, which
 * turns values into heights. The key stored with the result lets a caller see whether the lines
 * still fit a read and a plot size.
 */
#include <opc_ui/history/chart/chart.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::history::chart {
namespace {

namespace h = opc_ui::history;
constexpr std::size_t dots_up_to = 80;

// Points that are not drawable are left out, so the result can be shorter than the run or empty.
// With 500 px for 1000 ms, a point 200 ms after the first gets x = 100.
std::vector<ChartPoint> run_points(const h::HistoryResult& r, const h::PointRun& run, TimeSpan t, float width) {
    std::vector<ChartPoint> out;
    const double per_ms = static_cast<double>(width) / static_cast<double>(t.span);
    for (std::size_t i = run.first; i < run.end && i < r.points.size(); ++i) {
        const h::HistoryPoint& p = r.points[i];
        if (!h::drawable(p)) continue;
        out.push_back({static_cast<float>(static_cast<double>(p.time_ms - t.first) * per_ms), static_cast<float>(p.value)});
    }
    return out;
}

// The extent is a divisor, so the range must not be flat. For 0..10 over a height of 190, the
// value 10 gives y = 0 and 2.5 gives 142.5.
std::vector<ImVec2> positions(std::span<const ChartPoint> points, ValueRange range, float height) {
    std::vector<ImVec2> out;
    out.reserve(points.size());
    const double extent = range.max - range.min;
    for (const ChartPoint& p : points)
        out.push_back({p.x, static_cast<float>((1.0 - (static_cast<double>(p.y) - range.min) / extent) * height)});
    return out;
}

}  // namespace

TimeSpan time_span(const h::HistoryResult& r) {
    if (r.points.empty()) return {};
    // Relies on the points being in time order. The floor of 1 keeps a single point, or several at
    // one time, from causing a division by zero.
    return {r.points.front().time_ms, std::max<std::int64_t>(1, r.points.back().time_ms - r.points.front().time_ms)};
}

LinesKey lines_key(const h::HistoryResult& r, ImVec2 plot_size) {
    // Each kind of details the variant can hold has to offer start and end with ticks, or this
    // does not compile.
    const auto [start, end] = std::visit([](const auto& d) { return std::pair{d.start.ticks, d.end.ticks}; }, r.details);
    return {r.serial, r.node_text, start, end, r.pages, r.points.size(), plot_size.x, plot_size.y};
}

ChartLines chart_lines(const h::HistoryResult& r, ValueRange range, ImVec2 plot_size) {
    ChartLines out;
    out.key = lines_key(r, plot_size);
    const TimeSpan t = time_span(r);
    const bool dotted = r.points.size() <= dots_up_to;
    for (const h::PointRun& run : r.shape.runs) {
        std::vector<ChartPoint> points = run_points(r, run, t, plot_size.x);
        if (points.empty()) continue;
        // Thinning has to come before positions, since higher and lower compare values and screen
        // y runs the other way. At a width of 500, a run of 1001 points is thinned and one of 1000
        // is not.
        if (points.size() > 3 && static_cast<float>(points.size()) > 2 * plot_size.x) points = thinned(points);
        std::vector<ImVec2> line = positions(points, range, plot_size.y);
        // The dots are copied before the line is moved from; the other order would read an emptied
        // vector.
        if (line.size() == 1 || dotted) out.dots.insert(out.dots.end(), line.begin(), line.end());
        if (line.size() >= 2) out.lines.push_back(std::move(line));
    }
    return out;
}

namespace {

constexpr std::size_t kept_from = 5;  // a bucket this long keeps only its four telling points

void keep_bucket(std::span<const ChartPoint> bucket, std::vector<ChartPoint>& out) {
    if (bucket.size() < kept_from) {
        out.insert(out.end(), bucket.begin(), bucket.end());
        return;
    }
    std::array<std::size_t, 4> kept{0, extreme_index(bucket.size(), bucket, higher), extreme_index(bucket.size(), bucket, lower),
                                    bucket.size() - 1};
    // unique drops only neighbouring duplicates, so the indices are sorted first, which also keeps
    // the points in time order.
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
    // The reservation is only a starting size; the vector grows if more points are kept.
    std::vector<ChartPoint> out;
    out.reserve(std::min<std::size_t>(points.size(), 4096));
    std::size_t first = 0;
    while (first < points.size()) {
        const float column = std::round(points[first].x);
        std::size_t end = first + 1;
        while (end < points.size() && std::round(points[end].x) == column) ++end;
        keep_bucket(points.subspan(first, end - first), out);
        first = end;
    }
    return out;
}

namespace {

constexpr std::size_t most_ticks = 20;  // a huge value over a tiny range must not loop for ever

// Rounds raw up to the next round step; raw must be positive. For 0.7 the power is 0.1 and the
// ratio 7, which gives 1.
double nice_step(double raw) {
    const double m = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / m;
    if (r <= 1) return m;
    if (r <= 2) return 2 * m;
    if (r <= 2.5) return 2.5 * m;
    if (r <= 5) return 5 * m;
    return 10 * m;
}

}  // namespace

ValueRange plotted_range(std::optional<ValueRange> read) {
    if (!read || !std::isfinite(read->min) || !std::isfinite(read->max) || read->max < read->min) return {};
    // The extent is later a divisor; a constant 5 becomes 4..6 and runs through the middle of the
    // plot.
    if (read->max - read->min < 1e-9) return {read->min - 1, read->max + 1};
    return *read;
}

Ticks value_ticks(ValueRange range) {
    Ticks t;
    const double raw = (range.max - range.min) / 3;
    // Written as a negation so that NaN is caught too; the result then has no ticks.
    if (!(raw > 0) || !std::isfinite(raw)) return t;
    t.step = nice_step(raw);
    // A small tolerance keeps 0.1 at one decimal where log10 lands a hair above -1.
    if (t.step < 1) t.decimals = static_cast<std::uint16_t>(std::clamp(std::ceil(-std::log10(t.step) - 1e-9), 0.0, 3.0));
    // The same tolerance keeps a bound that is a multiple of the step (0.3 of 0.1) a tick.
    const double first = std::ceil(range.min / t.step - 1e-9);
    const double last = std::floor(range.max / t.step + 1e-9);
    // Multiplying the index avoids the error that repeated adding builds up. For 18..27 the step
    // is 5, the indices run from 4 to 5 and the ticks are 20 and 25.
    for (double i = first; i <= last && t.values.size() < most_ticks; ++i) t.values.push_back(i * t.step);
    return t;
}

}  // namespace opc_ui::history::chart
