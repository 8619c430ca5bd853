// The chart of up to four items of a subscription: their lines over a sliding window, the table
// of each line's current value, minimum, average and maximum, and the series picker in the page's
// inspector. It keeps nothing of its own: what it keeps between frames lives in the caller's
// `ChartState`, one per view: the items it shows (and the names it was asked to show once), plus
// the points and figures it worked out from the samples it saw last, so a frame without new
// samples draws without walking them again.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/chart/point_buffer.hpp>
#include <opc_ui/views/chart/window_sums.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/chart.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::views::chart {

// One chart shares a value axis among this many lines at most.
inline constexpr std::size_t max_series = 4;

// The points and figures of one series, valid while its samples, the chart's newest time and the
// window stay as they were when they were worked out. When new samples only add to the old ones
// at the back (and drop some at the front) or the newest time moves on by whole periods, they are
// moved on rather than worked out afresh, with the same result.
struct SeriesFigures {
    items::History samples;  // held, so the same run always means the same samples
    std::int64_t newest_ms = 0;
    std::size_t points_wanted = 0;
    std::int64_t period_ms = 0;
    PointBuffer points;  // oldest first
    WindowStats stats;
    WindowSums sums;       // what `stats` was worked out from
    bool in_order = false;  // the samples' times never go back, which moving on relies on
    // How `points` slid at the last change of the chart's figures; none: worked out afresh.
    std::optional<tessel_ui::widgets::chart::Slide> slide;
};

struct FiguresCache {
    std::vector<SeriesFigures> series;  // in chart order
    std::uint64_t revision = 0;         // moves whenever any series' points are worked out again
};

struct ChartState {
    // Display names the caller wants charted, taken on the next frame that has something to chart.
    std::vector<std::string> pending;
    // The series in chart order, at most `max_series`. None: not resolved yet; empty: the user
    // cleared every series.
    std::optional<std::vector<opc_engine::ItemHandle>> chosen;
    FiguresCache figures;
};

// The texts a caller gives its chart each frame.
struct ChartLabels {
    std::string_view caption;       // under the series title
    std::string_view note;          // at the foot of the series picker
    std::string_view value_column;  // the statistics table's current-value column
};

// What the page's widget ids are made of, so that two open charts keep separate widget memory.
struct ChartViewId {
    std::string_view text;
    std::uint32_t number = 0;
};

// Draws the chart of `rows` in the ui's area: `points` points spaced `period_ms` apart.
void show(tessel_ui::Ui& ui, const ChartViewId& view, std::span<const items::SnapshotItem> rows, ChartState& state,
          std::size_t points, std::int64_t period_ms, const ChartLabels& labels);

}  // namespace opc_ui::views::chart
