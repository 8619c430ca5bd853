// The chart of up to four items of a subscription: their lines over a sliding window, the table
// of each line's current value, minimum, average and maximum, and the series picker in the page's
// inspector. It keeps nothing of its own: the choice, and what it works out from the samples
// until they change, live in the caller's `ChartState`.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/chart/chart_state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace opc_ui::views::chart {

// What the page's widget ids are made of, so that two open charts keep separate widget memory.
struct ChartViewId {
    std::string_view text;
    std::uint32_t number = 0;
};

// Draws the chart of `rows` in the ui's area: `points` points spaced `period_ms` apart.
void show(tessel_ui::Ui& ui, const ChartViewId& view, std::span<const items::SnapshotItem> rows, ChartState& state,
          std::size_t points, std::int64_t period_ms, const ChartLabels& labels);

}  // namespace opc_ui::views::chart
