// The page of one unit of a Modbus connection: a header with the sub-tab strip (Registers, Chart,
// Traffic, Block write), "Copy as mbpoll", "Edit map" and the More menu, then the chosen sub-tab.
// The page reads the engine's state under the read lock for the frame and never talks to the
// engine: what it wants done leaves through the view context's sink or is left as a request in
// the tab's state.
#pragma once

#include <mb_ui/device/context.hpp>
#include <mb_ui/device/page_state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace mb_ui::device {

// The table a page shows: the one of the register asked for by address, else the stored one while
// the map has registers of it, else the first of holding, input, coils, discrete that it has.
mb_core::RegisterKind choose_table(const mb_core::Map& map, const MapFacts& facts,
                                   std::optional<mb_core::RegisterKind> stored, std::optional<std::uint16_t> wanted_address);
// Block write needs a writable, non-simulator connection and a write group in the map (a group
// that a writable register belongs to).
bool block_write_available(const mb_engine::ConnectionProfile& profile, const MapFacts& facts);
// "Coils" for a map with coils but neither holding nor input registers, else "Registers".
std::string_view first_tab_label(const MapFacts& facts);

// 0: labelled "Copy as mbpoll" and "Edit map"; 1: their glyphs only; 2: only the tabs and More.
struct PageHeaderWidths {
    float tabs = 0;       // T
    float edit = 0;       // E, labelled
    float copy = 0;       // C, labelled (0 without a command)
    float copy_icon = 0;  // C', glyph only (0 without a command)
};
std::uint8_t page_header_mode(float available, const PageHeaderWidths& w);

// Draws the device page of `view` (connection id `connection`) for this frame.
void show_device(tessel_ui::Ui& ui, plugin::ViewCtx& host, plugin::DeviceViewState& view, std::string_view connection);

}  // namespace mb_ui::device
