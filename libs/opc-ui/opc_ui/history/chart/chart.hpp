// The history view's chart: the read's good values as lines that stop at every gap, the gaps and
// runs of Bad values as bands, a value axis and five times under the plot, and a tip for the point
// or gap under the pointer, which a click selects.
//
// The history chart's two-row tip beside the pointer: a caption and a value on each row, in a box
// at least 140 px wide that flips to the pointer's left near the chart's right edge.
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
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

struct TipTexts {
    std::string_view caption_1;
    std::string_view value_1;
    std::string_view caption_2;
    std::string_view value_2;
};

// The box the tip takes for texts of these widths.
tessel_ui::Rect tip_box(float row_1_width, float row_2_width, ImVec2 pointer, const tessel_ui::Rect& clip);

// `painter` paints over everything (the tooltip layer); returns the box.
tessel_ui::Rect hover_tip(const tessel_ui::Painter& painter, const TipTexts& texts, const tessel_ui::theme::Colours& c,
                          ImVec2 pointer, const tessel_ui::Rect& clip);

}  // namespace opc_ui::history::chart
