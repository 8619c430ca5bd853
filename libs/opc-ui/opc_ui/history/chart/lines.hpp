// The lines of a history chart as positions inside its plot, worked out once for a read and a
// plot size and kept until either changes: a read of a million points is thinned to a few points
// per pixel column once, not every frame.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/chart/axes.hpp>

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace opc_ui::history::chart {

// What the lines were made from; equal keys give equal lines.
struct LinesKey {
    std::uint64_t serial = 0;  // the read's: another read can bring as many points over the same range
    std::string node_text;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint64_t pages = 0;
    std::size_t points = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const LinesKey&, const LinesKey&) = default;
};

struct ChartLines {
    LinesKey key;
    std::vector<std::vector<ImVec2>> lines;  // from the plot's top left corner; one per run of 2+ points
    std::vector<ImVec2> dots;                // runs of one good point, and every point of a read of 80 or fewer
};

// The time span the horizontal axis covers: first to last point, at least 1 ms.
struct TimeSpan {
    std::int64_t first = 0;
    std::int64_t span = 1;
};
TimeSpan time_span(const opc_ui::history::HistoryResult& result);

LinesKey lines_key(const opc_ui::history::HistoryResult& result, ImVec2 plot_size);

// Each run's good points as positions, thinned when a run has more than twice the plot's width.
ChartLines chart_lines(const opc_ui::history::HistoryResult& result, ValueRange range, ImVec2 plot_size);

}  // namespace opc_ui::history::chart
