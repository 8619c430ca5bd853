// The Modbus plug-in as the look programs draw it: no engine thread and no serial-port scan, its
// folders below a scratch folder the program removes when it ends.
#pragma once

#include <mb_ui/plugin/plugin.hpp>

#include <filesystem>
#include <functional>
#include <optional>

namespace mb_ui_look {

// `spawn_scan` takes the recordings scans the plug-in starts; by default they never run.
inline void make_offline_plugin(std::optional<mb_ui::plugin::ModbusPlugin>& plugin, const std::filesystem::path& dir,
                                std::function<bool(std::function<void()>)> spawn_scan = [](std::function<void()>) {
                                    return true;
                                }) {
    mb_ui::plugin::PluginOptions options;
    options.start_engine = false;
    options.spawn_scan = std::move(spawn_scan);
    plugin.emplace(mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
}

}  // namespace mb_ui_look
