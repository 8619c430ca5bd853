/*
 * Draws the items chart: a panel to pick series in and, in the room it leaves, a heading, the
 * plot, a note on mixed units and the table of figures. `show` settles the choice in `state` and
 * applies a click in the picker before it draws the chart area, so the plot follows the new choice
 * in the same frame. `chart_area` depends on its order: the newest time completes the window,
 * `refresh_figures` fills the cache for it, and the plot and the table then read that cache.
 */
#include <opc_ui/views/chart/chart_view.hpp>

#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/chart/series_choice.hpp>
#include <opc_ui/views/chart/series_figures.hpp>
#include <opc_ui/views/frames.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::views::chart {
namespace {

using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace inspector = tessel_ui::widgets::inspector;
namespace plot = tessel_ui::widgets::chart;
namespace widgets = tessel_ui::widgets;

constexpr float plot_height = 230;

Id view_id(std::string_view name, const ChartViewId& view) {
    // The name keeps the ids of the plot and the panel apart, and the view's text and number keep
    // two views apart.
    return Id::global(name).with(view.text).with(std::uint64_t{view.number});
}

// The plot's widget memory starts afresh whenever the set of lines changes.
Id plot_id(const ChartViewId& view, std::span<const items::ItemRow* const> series) {
    Id id = view_id("items-chart-plot", view);
    // Handles go into the id rather than names, so two items of the same name still count as
    // different lines.
    for (const items::ItemRow* row : series) id = id.with(std::uint64_t{row->handle.value});
    return id;
}

std::string title_of(std::span<const items::ItemRow* const> series) {
    if (series.empty()) return "No series";
    std::vector<std::string_view> names;
    for (const items::ItemRow* row : series) names.push_back(row->name);
    return fmt::format("{}", fmt::join(names, ", "));
}

Rect picker_panel(Ui& ui, Id panel_id, const SplitRows& split, std::span<const items::ItemRow* const> series,
                  std::string_view note, std::optional<opc_engine::ItemHandle>& toggled) {
    // Made before the click of this frame is known, so after a toggle the new count appears with
    // the next frame.
    const std::string count = fmt::format("{} of {}", series.size(), split.chartable.size());
    return inspector::panel(ui, panel_id, [&](Ui& pane) {
        inspector::frame(
            pane, panel_id, {"Series", std::string_view(count), std::nullopt},
            [&](Ui& body) { toggled = series_picker(body, {split.chartable, series, split.other, &body.colours()}); },
            [&](Ui& foot) { series_picker_footer(foot, note, foot.colours()); });
    });
}

void plot_series(Ui& ui, const ChartViewId& view, std::span<const items::ItemRow* const> series,
                 const FiguresCache& figures, std::int64_t period_ms) {
    std::vector<std::string> labels;
    labels.reserve(series.size());
    // All lines share one number of decimals, the largest among them: items with 0, 2 and 1 give
    // 2.
    std::uint16_t decimals = 0;
    for (const items::ItemRow* row : series) {
        labels.push_back(series_label(*row));
        decimals = std::max<std::uint16_t>(decimals, row->decimals);
    }
    std::vector<plot::Series> lines;
    std::vector<std::optional<plot::Slide>> slides;
    // Figures are matched to rows by position, so the cache must have been refreshed for this same
    // list in the same order. The colour goes by position too: when the first line is dropped, the
    // second takes over its colour.
    for (std::size_t i = 0; i < series.size(); ++i) {
        lines.push_back({std::nullopt, labels[i], figures.series[i].points.span(), series[i]->units,
                         plot::series_colour(ui.colours(), i)});
        slides.push_back(figures.series[i].slide);
    }
    plot::Chart chart;
    chart.decimals = decimals;
    chart.id = plot_id(view, series).value();
    chart.series = lines;
    // Milliseconds to seconds; the cast comes before the division so that 500 gives 0.5 and not 0.
    chart.interval = static_cast<float>(period_ms) / 1000;
    chart.height = plot_height;
    chart.legend = true;
    inset(ui, {12, 12, 8, 4}, [&](Ui& inner) { plot::show(inner, chart, figures.revision, slides); });
}

void units_check(Ui& ui, std::span<const items::ItemRow* const> series) {
    const std::vector<std::string> units = series_units(series);
    // A single unit, or none at all, needs no note.
    if (units.size() < 2) return;
    const CalloutUseRow& use = callout_use(CalloutUse::MixedUnits);
    // The pattern comes from the callout table and not from a literal, hence `fmt::runtime`. Units
    // "bar" and "rpm" give "(bar, rpm) share one axis." and the rest of the sentence.
    show_callout(ui, CalloutUse::MixedUnits, use.title, fmt::format(fmt::runtime(use.body), fmt::join(units, ", ")));
}

void chart_area(Ui& ui, const ChartViewId& view, std::span<const items::ItemRow* const> series, ChartState& state,
                Window window, const ChartLabels& labels) {
    ui.set_spacing({0, 0});
    widgets::section_header(ui, title_of(series), labels.caption, true);
    if (series.empty()) {
        widgets::empty_state(ui, icons::line_chart, "No series", "Pick items on the right.");
        return;
    }
    // Series can be chosen before any of them has a value. There is then no time to place the
    // window at, so neither the figures nor the plot are made.
    const std::optional<std::int64_t> newest = newest_time(series);
    if (!newest) {
        widgets::empty_state(ui, icons::line_chart, "Waiting for values",
                             "The chart starts with the first notification of the chosen items.");
        return;
    }
    // `show` passes 0 for this time; it must be set before the refresh, which works from the
    // window. It is taken from the series, not from this computer's clock.
    window.newest_ms = *newest;
    refresh_figures(state.figures, series, window);
    plot_series(ui, view, series, state.figures, window.period_ms);
    units_check(ui, series);
    stats_table(ui, {series, state.figures.series, labels.value_column});
}

}  // namespace

void show(Ui& ui, const ChartViewId& view, std::span<const items::SnapshotItem> rows, ChartState& state,
          std::size_t points, std::int64_t period_ms, const ChartLabels& labels) {
    const SplitRows split = split_rows(rows);
    // Returns before the choice in `state` is touched, so it outlasts a moment without chartable
    // items.
    if (split.chartable.empty()) {
        widgets::empty_state(ui, icons::line_chart, "Nothing to chart", "None of the items carries a number.");
        return;
    }
    // Has to come before `series_rows`, which reads the choice from `state`.
    resolve_series(state, split.chartable);
    RowRefs series = series_rows(state, split.chartable);
    std::optional<opc_engine::ItemHandle> toggled;
    const Id panel_id = view_id("items-chart-series", view);
    // The panel is drawn first because it returns the room left for the chart. A click is only
    // noted in `toggled` and applied below, so the list being drawn does not change under the
    // picker.
    const Rect rest = picker_panel(ui, panel_id, split, series, labels.note, toggled);
    if (toggled) {
        toggle_series(state, *toggled, split.chartable);
        // Looked up again because the list from before the toggle no longer matches `state`.
        series = series_rows(state, split.chartable);
        // The picker drew this frame's boxes before the toggle: one more frame shows them as chosen.
        ui.ctx().request_repaint();
    }
    ui.child(rest, panel_id.with("area").value(), [&](Ui& area) {
        chart_area(area, view, series, state, {0, points, period_ms}, labels);
    });
}

}  // namespace opc_ui::views::chart
