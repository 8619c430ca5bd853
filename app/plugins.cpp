#include "plugins.hpp"

#include <halvex/demo/demo_protocol.hpp>

namespace halvex {
namespace {

// The plug-ins of protocols that are not part of this build yet: their demo stand-ins fill the kind.
std::unique_ptr<Protocol> modbus_plugin() { return nullptr; }
std::unique_ptr<Protocol> opcua_plugin() { return nullptr; }
std::unique_ptr<Protocol> mqtt_plugin() { return nullptr; }

}  // namespace

PluginFactories plugin_factories() { return {{modbus_plugin, opcua_plugin, mqtt_plugin}, demo::make_demo}; }

}  // namespace halvex
