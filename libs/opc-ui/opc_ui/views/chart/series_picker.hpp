// The items chart's side panel: a check box per item that carries numbers, to put it on the chart
// or take it off (four at most), then the items that cannot be charted and why. The chart owns
// the choice; the picker only reports which item's box the user changed.
#pragma once

#include <opc_ui/items/item_rows.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <span>
#include <string_view>

namespace opc_ui::views::chart {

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
