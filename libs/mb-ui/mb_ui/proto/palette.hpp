// The Modbus plug-in's entries of the command palette (actions, devices, registers, the pages of
// each connection and the maps) and its stop at exit. Built afresh on every call: nothing is cached.
#pragma once

#include <halvex/records.hpp>

#include <hvx_core/result.hpp>

#include <string_view>
#include <vector>

namespace mb_ui::plugin {
struct PluginView;
}

namespace mb_ui::proto {

// The entries in the order "Actions", "Devices", "Registers", "Go to", "Maps", each group in the
// order it was built: fixed actions, then per saved connection its devices with their maps'
// registers and (unless it is the bench simulator) its pages, then the map files by name.
std::vector<halvex::ProtocolAction> palette_actions(const plugin::PluginView& plugin);

// The home page's discovery entry: scan for serial ports.
halvex::ProtocolAction discover_entry();

// The rank of a palette group: "Actions" 0, "Devices" 1, "Registers" 2, "Go to" 3, "Maps" 4, else 5.
int group_rank(std::string_view group);


}  // namespace mb_ui::proto
