#include "plugins.hpp"

#include "registry/builtin.hpp"

#include <halvex/demo/demo_protocol.hpp>

#include <mb_ui/plugin.hpp>

namespace halvex {
namespace {

// The Modbus plug-in keeps its files in the application's Modbus folders and starts its engine.
std::unique_ptr<Protocol> modbus_plugin() {
    const ModbusFolders folders = modbus_folders();
    return mb_ui::make_plugin({folders.config, folders.maps, folders.recordings});
}

// The plug-ins of protocols that are not part of this build yet: their demo stand-ins fill the kind.
std::unique_ptr<Protocol> opcua_plugin() { return nullptr; }
std::unique_ptr<Protocol> mqtt_plugin() { return nullptr; }

}  // namespace

PluginFactories plugin_factories() { return {{modbus_plugin, opcua_plugin, mqtt_plugin}, demo::make_demo}; }

}  // namespace halvex
