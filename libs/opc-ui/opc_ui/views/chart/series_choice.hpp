// Which items an items chart draws and the side panel where the user picks them: the items that
// carry numbers, the first choice made from the caller's names (or by default), the user's toggles
// and the lines that follow from the choice; then the panel, a check box per item that carries
// numbers, to put it on the chart or take it off (four at most), and the items that cannot be
// charted and why. The chart owns the choice; the panel only reports which item's box the user
// changed.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/chart/chart_view.hpp>

#include <opc_core/value.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::views::chart {

using RowRefs = std::vector<const items::ItemRow*>;

// The value of a scalar of the ten numeric types as a double; none for a Boolean, a text, an
// array or null.
std::optional<double> numeric_scalar(const opc_core::Value& value);

// An item with samples, or whose current value is a numeric scalar.
bool chartable(const items::ItemRow& row);

// The rows split in the rows' order into those that can be charted and the others.
struct SplitRows {
    RowRefs chartable;
    RowRefs other;
};
SplitRows split_rows(std::span<const items::SnapshotItem> rows);

// Takes the pending names (the list is empty afterwards). While nothing is chosen yet, the first
// chartable row of each name is chosen, four at most; when no name matches, the first chartable
// row and the first later one with the very same unit. Once chosen, names change nothing.
void resolve_series(ChartState& state, std::span<const items::ItemRow* const> chartable);

// The chartable rows of the chosen handles, in chart order; handles without such a row are left
// out (and stay chosen, to come back with their row).
RowRefs series_rows(const ChartState& state, std::span<const items::ItemRow* const> chartable);

// The user's check box: a chosen handle comes off the chart, another goes on at the end while
// fewer than four are chosen. Handles whose rows are gone are dropped first, so they never hold
// one of the four places a user can see.
void toggle_series(ChartState& state, opc_engine::ItemHandle handle, std::span<const items::ItemRow* const> chartable);

// The parent name, a space and the display name; the display name alone without a parent.
std::string series_label(const items::ItemRow& row);

// The side panel where the user picks the series.
struct PickerInput {
    std::span<const items::ItemRow* const> chartable;  // in the subscription's order
    std::span<const items::ItemRow* const> chosen;     // the rows on the chart, in chart order
    std::span<const items::ItemRow* const> other;      // the rows that cannot be charted
    const tessel_ui::theme::Colours* palette = nullptr;  // never null
};

// The panel's body; the handle of the row whose check box changed this frame (the last one when
// several did).
std::optional<opc_engine::ItemHandle> series_picker(tessel_ui::Ui& ui, const PickerInput& in);

// The panel's footer: the chart's note in small muted text.
void series_picker_footer(tessel_ui::Ui& ui, std::string_view note, const tessel_ui::theme::Colours& palette);

}  // namespace opc_ui::views::chart
