/*
 * Draws the chart page in one pass through show: the series panel comes first, a click there
 * changes the selection, the statistics are brought up to date, and the remaining rectangle gets
 * the header, plot, mixed-units notice and table. Two register lists are in play. The header, the
 * check marks and the notice follow state.selection, while the plot and the table follow the list
 * the buffers were copied for, so names and colours match the data. The copying is not done here:
 * refresh_series has to run before show for new points or a changed selection to appear.
 */
#include <mb_ui/device/chart_view.hpp>

#include <mb_ui/device/notice_band.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/inspector.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mb_ui::device::chart {
namespace {

namespace inspector = tessel_ui::widgets::inspector;
namespace plot = tessel_ui::widgets::chart;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// A widget id of this device tab: two device tabs never share panel, plot or scroll state.
tessel_ui::Id device_id(std::string_view name, const ChartFrame& frame) {
    return tessel_ui::Id::global(name).with(frame.connection).with(std::uint64_t(frame.unit));
}

void header_row(Ui& ui, const ChartState& state, const ChartFrame& frame) {
    const auto& c = ui.colours();
    const auto row = ui.allocate({ui.available_width(), 30}, tessel_ui::Sense::Hover, "chart-header");
    const Rect& r = row.rect;
    const auto names = ui.fonts().layout(TextJob::simple(names_text(frame.map, *state.selection), tessel_ui::theme::semibold(11),
                                                         c.text_secondary));
    std::size_t longest = 0;
    for (const auto& s : state.series) longest = std::max(longest, s.size());
    const auto span = ui.fonts().layout(TextJob::simple(span_text(longest, frame.interval_ms), FontId::proportional(11), c.text_muted));
    const auto painter = ui.painter();
    const float names_width = std::max(0.0f, r.width() - 24);
    // The clip ends 12 short of the right edge, so a long list of names is cut there instead of
    // running out of the row.
    painter.with_clip(Rect({r.min.x + 12, r.min.y}, {r.min.x + 12 + names_width, r.max.y}))
        .galley({r.min.x + 12, std::round(r.centre().y - names->size.y / 2)}, *names, c.text_secondary);
    // The 40 covers the 12 before the names, the 10 after the span and a gap of at least 18
    // between them. With names 250 wide and a span of 110, a row of 400 shows both and a row of
    // 399 only the names.
    if (r.width() >= names->size.x + span->size.x + 40)
        painter.galley({r.max.x - 10 - span->size.x, std::round(r.centre().y - span->size.y / 2)}, *span, c.text_muted);
}

// The registers the buffers were copied for: after a toggle the selection runs one frame ahead.
std::span<const std::size_t> plotted(const ChartState& state) {
    // The span views state.cache_selection directly, so it must not be kept past a rebuild of the
    // buffers.
    return state.cache_selection ? std::span<const std::size_t>(*state.cache_selection) : std::span<const std::size_t>();
}

// Pairs buffer k with the register at position k of the plotted list for its name, unit and
// colour, so buffers and list have to stay in the same order.
void plot_area(Ui& ui, const ChartState& state, const ChartFrame& frame) {
    const auto& c = ui.colours();
    const auto selection = plotted(state);
    if (state.series.empty()) {
        ui.add_space(40);
        const auto note = ui.fonts().layout(TextJob::simple("Pick registers on the right.", FontId::proportional(12), c.text_muted));
        const auto r = ui.allocate({ui.available_width(), note->size.y}, tessel_ui::Sense::Hover, "chart-empty");
        ui.painter().galley({std::round(r.rect.centre().x - note->size.x / 2), r.rect.min.y}, *note, c.text_muted);
        ui.add_space(40);
        return;
    }
    std::vector<plot::Series> lines;
    lines.reserve(state.series.size());
    // Bounded by both sizes, so a buffer without a register in the list is left out.
    for (std::size_t k = 0; k < state.series.size() && k < selection.size(); ++k) {
        const auto& reg = frame.map.registers[selection[k]];
        lines.push_back({frame.reference, reg.name, state.series[k], reg.unit, plot::series_colour(c, k)});
    }
    plot::Chart chart;
    chart.decimals = label_decimals(frame.map, selection);
    chart.id = device_id("device-chart", frame).value();
    chart.series = lines;
    // A poll interval of 500 ms puts the points 0.5 s apart; 0 ms counts as 1 ms, so the step
    // stays above zero.
    chart.interval = float(point_step(frame.interval_ms));
    // With 200 free the plot takes 176; with 300 it stops at 230, and with 90 it still takes 80,
    // more than the 66 left after the margin.
    chart.height = std::clamp(ui.available_height() - 24, 80.0f, 230.0f);
    plot::show(ui, chart, state.generation);
}

// One row per plotted register in buffer order, so row k, state.stats[k] and line k of the plot
// belong together.
void stats_table(Ui& ui, const ChartState& state, const ChartFrame& frame) {
    const StatsCells cells{plotted(state), frame.map, ui.colours(), state.stats};
    const auto id = device_id("device-chart-stats", frame);
    tessel_ui::widgets::grid::show(ui, id, id.with("scroll"), stats_columns(), cells.plotted.size(), std::nullopt,
                                   std::nullopt, false, [&](std::size_t row, std::size_t column, tessel_ui::widgets::grid::GridCell& cell) {
                                       stats_cell(cells, row, column, cell);
                                   });
}

}  // namespace

std::optional<std::size_t> series_list(Ui& ui, std::span<const std::size_t> candidates, const mb_core::Map& map,
                                       std::span<const std::size_t> plotted) {
    const auto& c = ui.colours();
    std::optional<std::size_t> clicked;
    const auto spacing = ui.spacing();
    ui.set_spacing({0, 0});
    ui.add_space(4);
    for (const std::size_t index : candidates) {
        const bool on = std::find(plotted.begin(), plotted.end(), index) != plotted.end();
        const auto& reg = map.registers[index];
        // The id comes from the register's index in the map, not its place in the list, so a row
        // keeps its id when other candidates appear or drop out.
        const auto row = ui.allocate({ui.available_width(), 26}, tessel_ui::Sense::Click, ui.make_id(std::uint64_t(index)));
        const Rect& r = row.rect;
        const auto painter = ui.painter();
        if (row.hovered) painter.rect_filled(r, {}, c.hover);
        tessel_ui::widgets::check_square(painter, on, c, r.min.x + 18.5f, r.centre().y);
        const auto name = ui.fonts().layout(TextJob::simple(reg.name, FontId::proportional(12.5f), c.text));
        painter.galley({r.min.x + 33, std::round(r.centre().y - name->size.y / 2)}, *name, c.text);
        if (!reg.unit.empty()) {
            const auto unit = ui.fonts().layout(TextJob::simple(reg.unit, FontId::proportional(11), c.text_muted));
            painter.galley({r.max.x - 12 - unit->size.x, std::round(r.centre().y - unit->size.y / 2)}, *unit, c.text_muted);
        }
        // Reported, not applied: the loop still searches the selection through the span, so
        // changing it is left to the caller.
        if (row.clicked_or_activated()) clicked = index;
    }
    ui.add_space(16);
    ui.set_spacing(spacing);
    return clicked;
}

std::span<const tessel_ui::widgets::GridColumn> stats_columns() {
    // Static because the function returns a span over it. stats_cell switches on this order, from
    // 0 for series to 5 for unit, so the two have to change together.
    static const std::array<tessel_ui::widgets::GridColumn, 6> columns{{
        {"series", std::nullopt, 180, false, true},
        {"now", std::nullopt, 96, true, false},
        {"min", std::nullopt, 96, true, false},
        {"avg", std::nullopt, 96, true, false},
        {"max", std::nullopt, 96, true, false},
        {"unit", std::nullopt, 64, false, false},
    }};
    return columns;
}

void stats_cell(const StatsCells& cells, std::size_t row, std::size_t column, tessel_ui::widgets::grid::GridCell& cell) {
    // A row beyond the list, or an index beyond the map's registers, leaves the cell as it came.
    if (row >= cells.plotted.size() || cells.plotted[row] >= cells.map.registers.size()) return;
    const auto& reg = cells.map.registers[cells.plotted[row]];
    const auto& c = cells.palette;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A row the statistics do not reach gets NaN in all four values.
    const SeriesStats s = row < cells.stats.size() ? cells.stats[row] : SeriesStats{};
    switch (column) {
        case 0:
            // Same colour function and position as in plot_area, which makes the square the legend
            // of its line.
            cell.leading = tessel_ui::widgets::grid::CellGlyph{std::string(tessel_ui::icons::square), plot::series_colour(c, row)};
            cell.text = reg.name;
            break;
        case 1: case 2: case 3: case 4: {
            const double v = column == 1 ? s.now : column == 2 ? s.min : column == 3 ? s.avg : column == 4 ? s.max : nan;
            // Each row uses its own register's decimals, unlike the plot's labels, which share the
            // largest.
            plot::format_tick(cell.text, register_decimals(reg), v);
            if (column == 1) cell.text_colour = c.code_number;
            break;
        }
        case 5:
            cell.text = reg.unit;
            cell.text_colour = c.text_muted;
            break;
        default: break;
    }
}

bool show(Ui& ui, ChartState& state, const ChartFrame& frame) {
    // Only a missing selection gets the default. An empty one, left when the user unticks the last
    // register, stays empty.
    if (!state.selection) state.selection = default_selection(frame.map, frame.chartable);
    // Taken before the click is applied, so unticking the last register still returns true in this
    // frame.
    const bool selected_at_start = !state.selection->empty();
    const auto& c = ui.colours();
    const auto panel_id = device_id("device-series", frame);
    const std::string count = fmt::format("{} of {}", state.selection->size(), frame.chartable.size());
    std::optional<std::size_t> clicked;
    const Rect rest = inspector::panel(ui, panel_id, [&](Ui& panel) {
        inspector::frame(
            panel, panel_id, {"Series", std::string_view(count), std::nullopt},
            [&](Ui& body) { clicked = series_list(body, frame.chartable, frame.map, *state.selection); },
            [&](Ui& foot) {
                const auto line = foot.fonts().layout(
                    TextJob::simple("Recording saves every series to CSV", FontId::proportional(11), c.text_muted));
                const auto r = foot.allocate({foot.available_width(), line->size.y + 14}, tessel_ui::Sense::Hover, "series-foot");
                foot.painter().galley({r.rect.min.x + 12, r.rect.min.y + 7}, *line, c.text_muted);
            });
    });
    // Applied after the panel, whose rows read the selection through a span that a change to the
    // vector could invalidate.
    if (clicked) toggle(*state.selection, *clicked);
    // The generation moves with each rebuild of the buffers, so frames without new data reuse the
    // statistics.
    if (state.stats_generation != state.generation || state.stats.size() != state.series.size()) {
        state.stats.clear();
        for (const auto& s : state.series) state.stats.push_back(stats_of(s));
        state.stats_generation = state.generation;
    }

    ui.child(rest, ui.make_id("device-chart-area"), [&](Ui& area) {
        area.set_spacing({0, 0});
        const Rect inner({rest.min.x + 12, rest.min.y + 4}, {rest.max.x - 12, rest.max.y - 10});
        const Rect top(inner.min, {inner.max.x, inner.max.y});
        area.child(top, area.make_id("chart-frame"), [&](Ui& plot_ui) {
            plot_ui.set_spacing({0, 0});
            header_row(plot_ui, state, frame);
            plot_area(plot_ui, state, frame);
            // Judged on the new selection, so the notice answers a click in the same frame, before
            // the buffers catch up.
            if (const auto mixed = units_notice(frame.map, *state.selection))
                (void)notice_band(plot_ui, DeviceNotice{NoticeTone::Info, std::string(), *mixed, {}}, "chart-units");
            const auto line = plot_ui.allocate({plot_ui.available_width(), 1}, tessel_ui::Sense::Hover, "chart-rule");
            plot_ui.painter().hline(line.rect.min.x, line.rect.max.x, std::floor(line.rect.min.y) + 0.5f, {1, c.border});
            stats_table(plot_ui, state, frame);
        });
    });
    return selected_at_start;
}

}  // namespace mb_ui::device::chart
