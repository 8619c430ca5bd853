// The Registers sub-tab of a device page: header and status line, the grid of the chosen table
// beside the inspector of the selected row, the keyboard (arrows move the selection, Enter reads at
// once), the read-now and polling requests and the CSV export.
#pragma once

#include <mb_ui/device/context.hpp>

#include <tessel_ui/ui.hpp>

namespace mb_ui::device {

// The text the empty table shows.
inline constexpr std::string_view no_registers_note = "No registers of this kind in the map";

void show_registers(tessel_ui::Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab,
                    mb_core::RegisterKind table);

// The row model brought up to date for the unit on screen (the page calls it before and after the
// header, which may switch the table).
void refresh_rows(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, mb_core::RegisterKind table);

// The selection after this frame's arrow keys: Up before Down, each at most one row.
std::size_t moved_selection(std::size_t selected, std::size_t rows, bool up, bool down);

}  // namespace mb_ui::device
