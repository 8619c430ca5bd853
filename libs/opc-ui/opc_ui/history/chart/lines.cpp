#include <opc_ui/history/chart/lines.hpp>

#include <opc_ui/history/chart/extremes.hpp>

#include <algorithm>

namespace opc_ui::history::chart {
namespace {

namespace h = opc_ui::history;
constexpr std::size_t dots_up_to = 80;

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
    return {r.points.front().time_ms, std::max<std::int64_t>(1, r.points.back().time_ms - r.points.front().time_ms)};
}

LinesKey lines_key(const h::HistoryResult& r, ImVec2 plot_size) {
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
        if (points.size() > 3 && static_cast<float>(points.size()) > 2 * plot_size.x) points = thinned(points);
        std::vector<ImVec2> line = positions(points, range, plot_size.y);
        if (line.size() == 1 || dotted) out.dots.insert(out.dots.end(), line.begin(), line.end());
        if (line.size() >= 2) out.lines.push_back(std::move(line));
    }
    return out;
}

}  // namespace opc_ui::history::chart
