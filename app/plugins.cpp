#include "plugins.hpp"

#include "registry/builtin.hpp"

#include <halvex/demo/demo_protocol.hpp>

#include <mb_ui/make_plugin.hpp>

#include <opc_ui/make_plugin.hpp>

#include <mqtt_ui/make_plugin.hpp>

namespace halvex {
namespace {

// The Modbus plug-in keeps its files under the application's folders and starts its engine.
std::unique_ptr<Protocol> modbus_plugin() {
    return mb_ui::make_plugin(host_folders());
}

// The MQTT plug-in keeps its connections under the application's configuration folder and starts
// its engine; a recordings folder is checked to be private to this user before the first recording.
std::unique_ptr<Protocol> mqtt_plugin() { return mqtt_ui::make_plugin(host_folders()); }

// The OPC UA plug-in keeps its files under the application's folders and starts its engine and the
// bench simulator.
std::unique_ptr<Protocol> opcua_plugin() { return opc_ui::make_plugin(host_folders()); }

}  // namespace

PluginFactories plugin_factories() { return {{modbus_plugin, opcua_plugin, mqtt_plugin}, demo::make_demo}; }

}  // namespace halvex
