// The table under an items chart: one row per line with its colour dot, its name, the item's
// current value and the minimum, average and maximum over the chart's window, and its unit.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/chart/chart_state.hpp>

#include <tessel_ui/ui.hpp>

#include <span>
#include <string>
#include <string_view>

namespace opc_ui::views::chart {

struct StatsInput {
    std::span<const items::ItemRow* const> series;  // in chart order
    std::span<const SeriesFigures> figures;       // one per series
    std::string_view value_column;                // the current-value column's header
};

// The figure as the table shows it: the row's own decimals, "—" where there is none.
std::string stats_text(double value, std::uint8_t decimals);

void stats_table(tessel_ui::Ui& ui, const StatsInput& in);

}  // namespace opc_ui::views::chart
