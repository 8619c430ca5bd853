// The Traffic tab of a connection: the toolbar (unit chips, function filter, errors only, pause,
// clear, export) above the frame list, and what the page does with the toolbar's requests.
#pragma once

#include <mb_ui/traffic/list_model.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace mb_ui::plugin {
struct ViewCtx;
}

namespace mb_ui::traffic {

// The measured widths the toolbar's arrangement is chosen from.
struct ToolbarWidths {
    float page = 0;
    float chips = 0;   // the unit chips with their gaps; 0 without chips
    float errors = 0;  // the "Errors only" toggle
    float csv = 0, txt = 0, clear = 0, pause = 0;
};
// 0: one row at full size; 1: compact actions with the export labels; 2: the export behind "More";
// 3: the filters and the actions in two rows.
std::uint8_t toolbar_arrangement(const ToolbarWidths& w);

void show_traffic(tessel_ui::Ui& ui, plugin::ViewCtx& view, TrafficState& state, std::string_view connection);

}  // namespace mb_ui::traffic
