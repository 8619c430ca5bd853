// The numbers an items chart draws from its items' samples: the newest time over all series, each
// series' points over the window (one per period, the newest at the right edge), its minimum,
// average and maximum over the same window, and the units its lines would mix on one axis; and the
// table under the chart that shows them, one row per line with its colour dot, its name, the item's
// current value, the minimum, average and maximum, and its unit.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/chart/chart_view.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::views::chart {

// The chart's window: `points` points spaced `period_ms` apart, the newest at `newest_ms`.
struct Window {
    std::int64_t newest_ms = 0;
    std::size_t points = 0;
    std::int64_t period_ms = 0;
};

// The latest last-sample time of the rows that have samples; none when no row has any.
std::optional<std::int64_t> newest_time(std::span<const items::ItemRow* const> rows);

// For each point time of the window from the first sample on, the value of the last sample at or
// before it. Points before the first sample are left out, so a series that started late is short.
std::vector<float> window_points(std::span<const items::HistorySample> samples, const Window& window);

// Over the samples newer than the window's start up to its newest time: NaN-blind minimum and
// maximum and the plain average (one NaN makes it NaN), summed as `WindowSums` does. With samples
// but none in the window, all three are the last sample's value; without samples, all three NaN.
WindowStats window_stats(std::span<const items::HistorySample> samples, const Window& window);

// Brings the cache up to date with the series rows: a series whose samples or window moved is
// moved on (see `SeriesFigures`) or worked out again, and the revision moves when any was; each
// series' `slide` then says how its points relate to those of the last revision.
void refresh_figures(FiguresCache& cache, std::span<const items::ItemRow* const> series, const Window& window);

// Each series' unit, or its current value's type name without one, once each in first-seen order.
std::vector<std::string> series_units(std::span<const items::ItemRow* const> series);

// The table under the chart.
struct StatsInput {
    std::span<const items::ItemRow* const> series;  // in chart order
    std::span<const SeriesFigures> figures;       // one per series
    std::string_view value_column;                // the current-value column's header
};

// The figure as the table shows it: the row's own decimals, "—" where there is none.
std::string stats_text(double value, std::uint8_t decimals);

void stats_table(tessel_ui::Ui& ui, const StatsInput& in);

}  // namespace opc_ui::views::chart
