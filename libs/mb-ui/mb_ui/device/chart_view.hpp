// The Chart sub-tab of a device page: the plot of the chosen registers, the "Series" panel in which
// the user picks them, the header naming them with the time span, a notice when their units differ,
// and the statistics table. It draws from the chart's own copies (chart_model) and sends nothing.
#pragma once

#include <mb_ui/device/chart_model.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mb_ui::device::chart {

// What the page found under the engine's lock for this frame; the buffers are in the state.
struct ChartFrame {
    const mb_core::Map& map;
    std::span<const std::size_t> chartable;
    std::optional<float> reference;
    std::uint32_t interval_ms = 0;
    std::string_view connection;
    std::uint8_t unit = 0;
};

// The Series panel's rows: a check mark, the register's name and its unit. The index of the row
// clicked this frame, if any.
std::optional<std::size_t> series_list(tessel_ui::Ui& ui, std::span<const std::size_t> candidates, const mb_core::Map& map,
                                       std::span<const std::size_t> plotted);

// The statistics table's columns and one of its cells.
std::span<const tessel_ui::widgets::GridColumn> stats_columns();
struct StatsCells {
    std::span<const std::size_t> plotted;
    const mb_core::Map& map;
    const tessel_ui::theme::Colours& palette;
    std::span<const SeriesStats> stats;
};
void stats_cell(const StatsCells& cells, std::size_t row, std::size_t column, tessel_ui::widgets::grid::GridCell& cell);

// Draws the sub-tab; true when a register was selected at the start of the frame.
bool show(tessel_ui::Ui& ui, ChartState& state, const ChartFrame& frame);

}  // namespace mb_ui::device::chart
