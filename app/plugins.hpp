// The plug-ins this program is built with: the one place that names them. The start-up hands the
// list to App::create, which builds the registry from it.
#pragma once

#include "registry/registry.hpp"

namespace halvex {

// The real plug-ins of this build in construction order (Modbus, OPC UA, MQTT), and the demo that
// stands in for each protocol whose plug-in is not part of this build.
PluginFactories plugin_factories();

// This build links the real plug-in of the kind.
bool built_with(ProtocolKind kind);

}  // namespace halvex
