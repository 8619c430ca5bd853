// The history view's chart: the read's good values as lines that stop at every gap, the gaps and
// runs of Bad values as bands, a value axis and five times under the plot, and a tip for the point
// or gap under the pointer, which a click selects.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/form.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace opc_ui::history::chart {

inline constexpr float chart_height = 230;

struct ChartInput {
    const opc_ui::history::HistoryResult* result = nullptr;
    std::string_view label;  // the series' name in the header and the tip
    std::string_view unit;   // empty without one
    bool processed = false;
};

// The point nearest in time to `time_ms` (of two equally near the earlier); none without points.
std::optional<std::size_t> nearest_point(std::span<const opc_ui::history::HistoryPoint> points, double time_ms);

// The band holding `time_ms`, none outside every band.
std::optional<std::size_t> band_at(std::span<const opc_ui::history::HistoryBand> bands, double time_ms);

// Draws the chart over the available width and `chart_height`; a click writes the selection.
void show(tessel_ui::Ui& ui, tessel_ui::Id id, const ChartInput& in, std::optional<history::HistorySelection>& selection);

}  // namespace opc_ui::history::chart
