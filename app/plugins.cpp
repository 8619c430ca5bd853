#include "plugins.hpp"

#include "registry/builtin.hpp"

#include <halvex/demo/demo_protocol.hpp>

// A build may leave any real plug-in out (HVX_WITH_MODBUS, HVX_WITH_OPCUA, HVX_WITH_MQTT): its
// library is not linked and the demo plug-in serves its protocol.
#if HVX_WITH_MODBUS
#include <mb_ui/plugin/make_plugin.hpp>
#endif
#if HVX_WITH_OPCUA
#include <opc_ui/plugin/make_plugin.hpp>
#endif
#if HVX_WITH_MQTT
#include <mqtt_ui/plugin/make_plugin.hpp>
#endif

namespace halvex {
namespace {

#if HVX_WITH_MODBUS
// The Modbus plug-in keeps its files under the application's folders and starts its engine.
std::unique_ptr<Protocol> modbus_plugin() { return mb_ui::plugin::make_plugin(host_folders()); }
#endif

#if HVX_WITH_OPCUA
// The OPC UA plug-in keeps its files under the application's folders and starts its engine and the
// bench simulator.
std::unique_ptr<Protocol> opcua_plugin() { return opc_ui::plugin::make_plugin(host_folders()); }
#endif

#if HVX_WITH_MQTT
// The MQTT plug-in keeps its connections under the application's configuration folder and starts
// its engine; a recordings folder is checked to be private to this user before the first recording.
std::unique_ptr<Protocol> mqtt_plugin() { return mqtt_ui::plugin::make_plugin(host_folders()); }
#endif

}  // namespace

bool built_with(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return HVX_WITH_MODBUS;
        case ProtocolKind::OpcUa: return HVX_WITH_OPCUA;
        case ProtocolKind::Mqtt: return HVX_WITH_MQTT;
    }
    return false;
}

PluginFactories plugin_factories() {
    PluginFactories factories{{}, demo::make_demo};
#if HVX_WITH_MODBUS
    factories.real.push_back(modbus_plugin);
#endif
#if HVX_WITH_OPCUA
    factories.real.push_back(opcua_plugin);
#endif
#if HVX_WITH_MQTT
    factories.real.push_back(mqtt_plugin);
#endif
    return factories;
}

}  // namespace halvex
