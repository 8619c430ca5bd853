// Where the real plug-in of a protocol lives, as the demo's texts name it to the user.
#pragma once

#include <halvex/protocol_kind.hpp>

#include <string_view>

namespace halvex::demo {

inline std::string_view plugin_path(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "crates/mb-ui";
        case ProtocolKind::OpcUa: return "crates/opc-ui";
        case ProtocolKind::Mqtt: return "crates/mqtt-ui";
    }
    return "crates/mqtt-ui";
}

}  // namespace halvex::demo
