/*
 * Turns a tag's address into display text by visiting the address variant and handing each
 * alternative to its own formatter. The notation reaches the Modbus and OPC UA formatters only;
 * MQTT text does not depend on it. A notation that a formatter does not know is not an error but
 * falls through to its default form.
 */
#include <halvex/demo/address_text.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::demo {
namespace {

constexpr std::string_view water_plant_prefix = "nsu=urn:example:water-plant;";

std::string modbus_text(std::string_view notation, std::string_view connection, const project::ModbusAddress& a) {
    // Register 12 shows as 40013 with "x", as 13 with "1" and as 12 with any other notation. The
    // names below are chosen by the raw a.reg, so they stay with their register whatever the
    // notation.
    const unsigned base = notation == "x" ? 40001 : notation == "1" ? 1 : 0;
    const unsigned shown = a.reg + base;
    if (a.reg == 0) return ::fmt::format("unit {} · {} temp_room", a.unit, shown);
    if (a.reg == 1 && connection == "irr") return ::fmt::format("unit {} · {} flow", a.unit, shown);
    if (a.reg == 12) return ::fmt::format("unit {} · {}–{} energy_total", a.unit, shown, shown + 1);
    return ::fmt::format("unit {} · {}", a.unit, shown);
}

// The identifier of a string NodeId: the text after ";s=", or the whole text without one.
std::string_view identifier(std::string_view node) {
    const auto at = node.find(";s=");
    // Without the npos test, at + 3 would wrap round to 2 and cut two characters off the front.
    return at == std::string_view::npos ? node : node.substr(at + 3);
}

std::string opcua_text(std::string_view notation, const std::string& node) {
    if (notation == "nsu") return node;
    if (notation == "path") {
        // Dots in the identifier become path levels: "ns=2;s=Dosing.Setpoint" gives
        // "Objects/Dosing/Setpoint".
        std::string path = "Objects/" + std::string(identifier(node));
        std::replace(path.begin(), path.end(), '.', '/');
        return path;
    }
    // The water plant's namespace is index 2 on every server of the sample world.
    if (node.starts_with(water_plant_prefix)) return ::fmt::format("ns=2;s={}", identifier(node));
    // A NodeId without the water plant's prefix is shown as stored.
    return node;
}

std::string mqtt_text(const project::MqttAddress& a) {
    // The metric wins when an address has both a metric and a path.
    if (a.metric) return ::fmt::format("{} · {}", a.topic, *a.metric);
    if (a.path) return ::fmt::format("{} · {}", a.topic, *a.path);
    return a.topic;
}

}  // namespace

std::string address_text(std::string_view notation, const project::ProjectTag& tag) {
    return std::visit(hvx_core::overloaded{
                          [&](const project::ModbusAddress& a) { return modbus_text(notation, tag.connection, a); },
                          [&](const project::OpcUaAddress& a) { return opcua_text(notation, a.node); },
                          [&](const project::MqttAddress& a) { return mqtt_text(a); },
                      },
                      tag.address);
}

}  // namespace halvex::demo
