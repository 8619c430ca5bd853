/*
 * Holds the constant protocol table with its bounds-checked lookup, and assembles action entries.
 */
#include <halvex/records.hpp>

#include <tessel_ui/icons.hpp>

#include <utility>

namespace halvex {

namespace icons = tessel_ui::icons;

namespace {

// Rows must stand in ProtocolKind order, because the lookup indexes by enum value.
constexpr ProtocolInfo protocols[protocol_kind_count] = {
    {"MB", "modbus", "Modbus", icons::activity, "RTU, TCP and RTU over TCP"},
    {"UA", "opcua", "OPC UA", icons::share_2, "opc.tcp, security policies, subscriptions, history, alarms"},
    {"MQ", "mqtt", "MQTT", icons::radio_tower, "3.1.1 and 5, TLS, Sparkplug B"},
};

}  // namespace

const ProtocolInfo& protocol_info(ProtocolKind kind) {
    // Static, so the reference returned for a value past the table, such as 3, stays valid.
    static constexpr ProtocolInfo none{};
    const std::size_t index = std::to_underlying(kind);
    return index < protocol_kind_count ? protocols[index] : none;
}

// Connection and shortcut stay unset, and mono stays false.
ProtocolAction action_entry(std::string section, std::string title, std::string detail, NavTarget target, Glyph icon) {
    ProtocolAction a;
    a.section = std::move(section);
    a.title = std::move(title);
    a.detail = std::move(detail);
    a.command = std::move(target);
    a.icon = icon;
    return a;
}

}  // namespace halvex
