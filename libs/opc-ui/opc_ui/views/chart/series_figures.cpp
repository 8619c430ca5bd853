/*
 * Works out the points and statistics of each charted series, keeps them in the caller's
 * FiguresCache, and paints the statistics table. For each series refresh_figures takes the
 * cheapest way that holds: leave the figures alone, slide them on, or build them afresh. Sliding
 * and building share the same helpers for point times, held values and the statistics range, which
 * is what keeps their results equal. The table looks figures up by series position, so they have
 * to be refreshed for the same series list before it is drawn.
 */
#include <opc_ui/views/chart/series_figures.hpp>

#include <opc_ui/views/chart/series_choice.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/widgets/chart.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace opc_ui::views::chart {
namespace {

using Samples = std::span<const items::HistorySample>;

std::int64_t point_time(const Window& w, std::size_t k) {
    // The last point lies at the newest time. With 5 points, a period of 100 and newest 1000,
    // points 0 to 4 lie at 600 to 1000. `k` must be below `points`, or the unsigned subtraction
    // wraps.
    return w.newest_ms - w.period_ms * static_cast<std::int64_t>(w.points - 1 - k);
}

// The first point whose time is not before `first_ms`.
std::size_t first_point(const Window& w, std::int64_t first_ms) {
    // Keeps a zero period away from the division below; all points then share the newest time, so
    // point 0 answers for them all.
    if (w.period_ms <= 0) return point_time(w, 0) >= first_ms ? 0 : w.points;
    if (first_ms > w.newest_ms) return w.points;
    // Rounding down picks the point at or after `first_ms`: with points at 600 to 1000 and a first
    // sample at 750, 250 / 100 gives 2 steps back, the point at 800. The limit below maps samples
    // older than the window to point 0.
    const auto steps_back = static_cast<std::uint64_t>((w.newest_ms - first_ms) / w.period_ms);
    return w.points - 1 - static_cast<std::size_t>(std::min<std::uint64_t>(steps_back, w.points - 1));
}

// The first sample later than `time_ms`.
std::size_t first_after(Samples samples, std::int64_t time_ms) {
    const auto at = std::ranges::upper_bound(samples, time_ms, {}, &items::HistorySample::time_ms);
    return static_cast<std::size_t>(at - samples.begin());
}

// Points k on of the window into `out`, each the value of the last sample at or before its time;
// the first sample is not after point k's time. Sample and hold: the walk moves forward only, so a
// whole window costs one pass over its samples.
template <typename Points>
void hold_points(Samples samples, const Window& window, std::size_t k, Points& out) {
    // At least one sample is not after point k, so the result is 1 or more and the subtraction
    // cannot wrap.
    std::size_t held = first_after(samples, point_time(window, k)) - 1;
    for (; k < window.points; ++k) {
        // With samples at 0, 250 and 260, the point at 200 holds the first and the point at 300
        // the third; the second shows in no point.
        const std::int64_t t = point_time(window, k);
        while (held + 1 < samples.size() && samples[held + 1].time_ms <= t) ++held;
        out.push_back(static_cast<float>(samples[held].value));
    }
}

// Blocks of the statistics: a power of two of milliseconds, about a thousandth of the window.
unsigned block_shift(const Window& w) {
    // 600 points of 100 ms span 60000 ms: 32 * 1024 falls short and 64 * 1024 reaches it, so the
    // shift is 6 and a block 64 ms. Without a positive period the shift stays 0.
    const std::int64_t span = w.period_ms > 0 ? w.period_ms * static_cast<std::int64_t>(w.points) : 1;
    unsigned shift = 0;
    while (shift < 62 && (std::int64_t{1} << shift) * 1024 < span) ++shift;
    return shift;
}

// The window (start, newest] of the statistics as sample indexes [from, to).
std::pair<std::size_t, std::size_t> stats_range(Samples samples, const Window& w) {
    // The start lies one period before the first point and is itself left out: with points at 600
    // to 1000, samples after 500 count. A lone sample at 400 therefore still fills the line, while
    // its statistics range is empty.
    const std::int64_t start = w.newest_ms - w.period_ms * static_cast<std::int64_t>(w.points);
    return {first_after(samples, start), first_after(samples, w.newest_ms)};
}

WindowSums sums_over(Samples samples, const Window& window) {
    const auto [from, to] = stats_range(samples, window);
    return WindowSums(samples, from, to, block_shift(window));
}

bool still_valid(const SeriesFigures& f, const items::History& samples, const Window& w) {
    // A slot newly added by refresh_figures has `points_wanted` 0, so it never passes for a window
    // that has points.
    return f.samples == samples && f.newest_ms == w.newest_ms && f.points_wanted == w.points && f.period_ms == w.period_ms;
}

bool same_bytes(const items::HistorySample* a, const items::HistorySample* b, std::size_t count) {
    static_assert(sizeof(items::HistorySample) == sizeof(std::int64_t) + sizeof(double), "no padding to compare");
    // An empty run may have a null pointer, which memcmp must not be given even for a length of
    // zero.
    return count == 0 || std::memcmp(a, b, count * sizeof(items::HistorySample)) == 0;
}

// How many of the old samples went when `now` is `old` without its first few, then new samples:
// none when it is not. Compared byte for byte, so NaN samples match themselves.
std::optional<std::size_t> compared_dropped(Samples old, Samples now) {
    if (old.empty() || now.empty()) return std::nullopt;
    auto at = std::ranges::lower_bound(old, now.front().time_ms, {}, &items::HistorySample::time_ms);
    // Several samples may share a time, so each candidate is tried. For old times 10, 20, 20, 30
    // and new times 20, 30, 40, the second sample fails, as 20, 20, 30 is not how the new run
    // starts; the third fits if the values agree, so 2 were dropped.
    for (; at != old.end() && at->time_ms == now.front().time_ms; ++at) {
        const auto dropped = static_cast<std::size_t>(at - old.begin());
        const std::size_t common = old.size() - dropped;
        if (common <= now.size() && same_bytes(&*at, now.data(), common)) return dropped;
    }
    return std::nullopt;
}

// The same, known at once when `now` is `old` moved on in its store; else compared.
std::optional<std::size_t> dropped_from(const items::History& old, const items::History& now) {
    if (old == now) return 0;
    if (const auto dropped = old.dropped_before(now)) return dropped;
    return compared_dropped(old.samples(), now.samples());
}

SeriesFigures fresh_figures(const items::History& history, const Window& window) {
    const Samples samples = history.samples();
    // The values go by the order of SeriesFigures' fields. The empty slide at the end says that no
    // earlier points carry over.
    SeriesFigures f{history, window.newest_ms, window.points, window.period_ms,
                    PointBuffer(window_points(samples, window)), {}, sums_over(samples, window),
                    std::ranges::is_sorted(samples, {}, &items::HistorySample::time_ms), std::nullopt};
    f.stats = f.sums.stats(samples);
    return f;
}

// Moves `f` on to `history` and `window` when the samples only grew at the back (after the old
// ones in time) and lost some at the front, and the window moved on by whole periods; false, with
// `f` as it was, otherwise.
bool slide_figures(SeriesFigures& f, const items::History& history, const Window& w, std::uint64_t revision) {
    const Samples old = f.samples.samples();
    const Samples now = history.samples();
    // The newest time must move by whole periods, so that new points fall on old point times and
    // their held values can be reused; from 1000 to 1050 with a period of 100 none would. The
    // period is checked before it divides.
    if (!f.in_order || now.empty() || old.empty() || f.points_wanted != w.points || f.period_ms != w.period_ms ||
        w.period_ms <= 0 || w.newest_ms < f.newest_ms || (w.newest_ms - f.newest_ms) % w.period_ms != 0)
        return false;
    const std::optional<std::size_t> dropped = dropped_from(f.samples, history);
    if (!dropped) return false;
    const std::size_t common = old.size() - *dropped;
    const Samples added = now.subspan(common);
    // Checking the new samples and the seam with the old ones is enough to keep `in_order` true
    // without walking the whole run.
    if (!std::ranges::is_sorted(added, {}, &items::HistorySample::time_ms) ||
        (!added.empty() && added.front().time_ms < now[common - 1].time_ms))
        return false;

    // Old point k is new point k - steps; those before the new first point go, and those from the
    // first new sample's time on are worked out again.
    const Window was{f.newest_ms, f.points_wanted, f.period_ms};
    const auto steps = static_cast<std::uint64_t>((w.newest_ms - f.newest_ms) / w.period_ms);
    // The points are the window's last ones: a series that starts inside the window lacks those at
    // the front.
    const std::size_t old_first = w.points - f.points.size();
    const std::size_t new_first = first_point(w, now.front().time_ms);
    // The last way out, still ahead of any change to `f`: either no old point is left in the
    // window, or the new front would need points the old figures never had.
    if (steps >= w.points || new_first + steps < old_first) return false;
    // With 5 full points, 2 steps and a new sample after the old newest time, `gone` is 2,
    // `unchanged` 5 and `kept` 3, so only points 3 and 4 are worked out.
    const std::size_t gone = std::min(f.points.size(), new_first + static_cast<std::size_t>(steps) - old_first);
    // New samples can lie before the old newest time, for instance when another series set it. Old
    // points from that sample's time on held an older value and must not be kept.
    const std::size_t changed_from = added.empty() ? w.points : first_point(was, added.front().time_ms);
    const std::size_t unchanged = changed_from > old_first ? std::min(f.points.size(), changed_from - old_first) : 0;
    const std::size_t kept = unchanged > gone ? unchanged - gone : 0;

    const auto [from, to] = stats_range(now, w);
    if (!f.sums.slide(now, *dropped, from, to)) f.sums = sums_over(now, w);
    // The front goes first, because `kept` counts from the new front.
    f.points.drop_front(gone);
    f.points.keep_first(kept);
    // Skipped when nothing is left to add, as hold_points needs a point inside the window to start
    // from.
    if (new_first + kept < w.points) hold_points(now, w, new_first + kept, f.points);
    f.stats = f.sums.stats(now);
    // Replaced only now, since `old` is a view of the samples held here.
    f.samples = history;
    f.newest_ms = w.newest_ms;
    f.slide = tessel_ui::widgets::chart::Slide{revision, gone, kept};
    return true;
}

}  // namespace

std::optional<std::int64_t> newest_time(std::span<const items::ItemRow* const> rows) {
    std::optional<std::int64_t> newest;
    for (const items::ItemRow* row : rows) {
        const Samples samples = row->history.samples();
        // Looks at the last sample of each row only, which is its newest when its times are in
        // order. Rows without samples are passed over, and none is returned if no row has any.
        if (!samples.empty()) newest = std::max(newest.value_or(samples.back().time_ms), samples.back().time_ms);
    }
    return newest;
}

std::vector<float> window_points(std::span<const items::HistorySample> samples, const Window& window) {
    std::vector<float> points;
    // first_point subtracts 1 from the number of points, so an empty window has to leave here.
    if (samples.empty() || window.points == 0) return points;
    const std::size_t k = first_point(window, samples.front().time_ms);
    if (k >= window.points) return points;
    points.reserve(window.points - k);
    hold_points(samples, window, k, points);
    return points;
}

WindowStats window_stats(std::span<const items::HistorySample> samples, const Window& window) {
    return sums_over(samples, window).stats(samples);
}

void refresh_figures(FiguresCache& cache, std::span<const items::ItemRow* const> series, const Window& window) {
    // Slides refer to the revision before this call, the one the previous points belonged to.
    const std::uint64_t seen = cache.revision;
    // Adding or removing a series counts as a change even when the remaining figures are still
    // valid.
    bool moved = cache.series.size() != series.size();
    // Slots belong to positions, not items. When the second of three series goes, the third meets
    // the second's figures and is built afresh unless its samples happen to continue them.
    cache.series.resize(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        SeriesFigures& figures = cache.series[i];
        const items::History& history = series[i]->history;
        if (still_valid(figures, history, window)) {
            // Says that every point stayed, replacing the slide of an earlier call, as another
            // series may still move the revision on.
            figures.slide = tessel_ui::widgets::chart::Slide{seen, 0, figures.points.size()};
            continue;
        }
        if (!slide_figures(figures, history, window, seen)) figures = fresh_figures(history, window);
        moved = true;
    }
    if (moved) ++cache.revision;
}

std::vector<std::string> series_units(std::span<const items::ItemRow* const> series) {
    std::vector<std::string> units;
    for (const items::ItemRow* row : series) {
        // An item without a unit is listed by its value type instead, so two such items of one
        // type give a single entry.
        std::string unit = row->units.empty() ? views::value_type_text(row->value) : row->units;
        if (std::ranges::find(units, unit) == units.end()) units.push_back(std::move(unit));
    }
    return units;
}

namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Painter;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float header_height = 28;
constexpr float row_height = 26;
constexpr float cell_inset = 12;
constexpr float figure_width = 86;
constexpr float unit_width = 70;
constexpr float fixed_width = 4 * figure_width + unit_width;
constexpr float min_series_width = 120;
constexpr FontId figure_font = FontId::proportional(12.5f);

// The order is shared with the widths in column_edges, the titles in header and the figures in
// series_row; change them together.
enum Column : std::size_t { SeriesColumn, NowColumn, MinColumn, AvgColumn, MaxColumn, UnitColumn, ColumnCount };

using Edges = std::array<float, ColumnCount + 1>;

Edges column_edges(float left, float width) {
    // The fixed columns take 414. At a width of 800 the series column gets 386; at 500 it keeps
    // its minimum of 120 and the table runs past the area, where the clip in stats_table cuts it
    // off.
    const float widths[ColumnCount] = {std::max(width - fixed_width, min_series_width), figure_width, figure_width,
                                       figure_width, figure_width, unit_width};
    Edges edges{left};
    for (std::size_t i = 0; i < ColumnCount; ++i) edges[i + 1] = edges[i] + widths[i];
    return edges;
}

void cell_text(const Painter& p, Ui& ui, const Rect& cell, std::string_view text, FontId font, Colour colour, bool right) {
    const auto galley = ui.fonts().layout(TextJob::simple(text, font, colour));
    const float x = right ? cell.max.x - cell_inset - galley->size.x : cell.min.x + cell_inset;
    p.with_clip(cell).galley({x, std::round(cell.centre().y - galley->size.y / 2)}, *galley, colour);
}

Rect cell_of(const Edges& edges, std::size_t column, float top, float height) {
    return Rect({edges[column], top}, {edges[column + 1], top + height});
}

void header(Ui& ui, const Painter& p, const Edges& edges, float top, float right, std::string_view value_column) {
    const auto& c = ui.colours();
    p.rect_filled(Rect({edges[0], top}, {right, top + header_height}), 0, c.popup);
    p.hline(edges[0], right, top + header_height - 0.5f, {1, c.border});
    const std::string_view titles[ColumnCount] = {"series", value_column, "min", "avg", "max", "unit"};
    for (std::size_t i = 0; i < ColumnCount; ++i)
        cell_text(p, ui, cell_of(edges, i, top, header_height), titles[i], FontId::proportional(11), c.text_secondary, i != 0);
}

// The dot, the display name and, when it fits in the column, the parent name after it.
void series_cell(Ui& ui, const Painter& p, const Rect& cell, const items::ItemRow& row, std::size_t position) {
    const auto& c = ui.colours();
    const float middle = cell.centre().y;
    p.circle_filled({cell.min.x + 18, middle}, 4, tessel_ui::widgets::chart::series_colour(c, position));
    const auto name = ui.fonts().layout(TextJob::simple(row.name, tessel_ui::theme::medium(13), c.text));
    const Painter clipped = p.with_clip(cell);
    clipped.galley({cell.min.x + 30, std::round(middle - name->size.y / 2)}, *name, c.text);
    if (!row.owner) return;
    const auto parent = ui.fonts().layout(TextJob::simple(*row.owner, FontId::proportional(12), c.text_muted));
    const float at = cell.min.x + 30 + name->size.x + 6;
    if (at + parent->size.x <= cell.max.x) clipped.galley({at, std::round(middle - parent->size.y / 2)}, *parent, c.text_muted);
}

void series_row(Ui& ui, const Painter& p, const Edges& edges, float top, const StatsInput& in, std::size_t i) {
    const auto& c = ui.colours();
    const items::ItemRow& row = *in.series[i];
    const WindowStats stats = i < in.figures.size() ? in.figures[i].stats : WindowStats{};
    series_cell(ui, p, cell_of(edges, SeriesColumn, top, row_height), row, i);
    // This is the item's current value, not its last sample, so it can differ from the end of the
    // line.
    const double now = numeric_scalar(row.value).value_or(std::numeric_limits<double>::quiet_NaN());
    const double figures[] = {now, stats.min, stats.avg, stats.max};
    for (std::size_t k = 0; k < std::size(figures); ++k)
        cell_text(p, ui, cell_of(edges, NowColumn + k, top, row_height), stats_text(figures[k], row.decimals), figure_font,
                  k == 0 ? c.code_number : c.text, true);
    cell_text(p, ui, cell_of(edges, UnitColumn, top, row_height), row.units, FontId::proportional(12), c.text_muted, false);
}

}  // namespace

std::string stats_text(double value, std::uint8_t decimals) {
    std::string out;
    tessel_ui::widgets::chart::format_tick(out, decimals, value);
    return out;
}

void stats_table(Ui& ui, const StatsInput& in) {
    const float height = header_height + row_height * static_cast<float>(in.series.size());
    const Rect area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, "chart-stats").rect;
    const Painter p = ui.painter().with_clip(area);
    const Edges edges = column_edges(area.min.x, area.width());
    header(ui, p, edges, area.min.y, area.max.x, in.value_column);
    for (std::size_t i = 0; i < in.series.size(); ++i) {
        const float top = area.min.y + header_height + row_height * static_cast<float>(i);
        // The first row needs no divider, since the header draws its own lower border.
        if (i > 0) p.hline(area.min.x, area.max.x, top + 0.5f, {1, ui.colours().divider});
        series_row(ui, p, edges, top, in, i);
    }
}

}  // namespace opc_ui::views::chart
