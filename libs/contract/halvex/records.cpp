#include <halvex/records.hpp>

#include <tessel_ui/icons.hpp>

namespace halvex {

namespace icons = tessel_ui::icons;

std::optional<ProtocolKind> kind_from_byte(std::uint8_t byte) {
    if (byte >= protocol_kind_count) return std::nullopt;
    return ProtocolKind(byte);
}

std::string_view kind_text(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "modbus";
        case ProtocolKind::OpcUa: return "opcua";
        case ProtocolKind::Mqtt: return "mqtt";
    }
    return "";
}

std::string_view protocol_name(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "Modbus";
        case ProtocolKind::OpcUa: return "OPC UA";
        case ProtocolKind::Mqtt: return "MQTT";
    }
    return "";
}

Glyph protocol_icon(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return icons::activity;
        case ProtocolKind::OpcUa: return icons::share_2;
        case ProtocolKind::Mqtt: return icons::radio_tower;
    }
    return {};
}

std::string_view protocol_blurb(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "RTU, TCP and RTU over TCP";
        case ProtocolKind::OpcUa: return "opc.tcp, security policies, subscriptions, history, alarms";
        case ProtocolKind::Mqtt: return "3.1.1 and 5, TLS, Sparkplug B";
    }
    return {};
}

}  // namespace halvex
