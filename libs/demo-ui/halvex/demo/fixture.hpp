// The canned connections of the demo plug-ins: per protocol kind (Modbus, OPC UA, MQTT) a list of
// connections, each with its explorer rows, status-bar segments, endpoints and path entries. Plain
// functions that read nothing from disk or the environment and keep no state: every call builds its
// content afresh and hands over an owned copy. The ids and names are those the sample project's tags
// name (sites "bench", "cold", "wtp", "pkg", "irr"; connections "linea", "broker", "wtp", "tele",
// "irr"), and every list starts with a complete, live connection that the demo's connection dialog
// takes as the template of the connections it adds.
#pragma once

#include <halvex/records.hpp>

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo::fixture {

// The sample hosts; each connection that names a host shows its own one wherever it does.
namespace hosts {
inline constexpr std::string_view bastion = "bastion.cold-storage.example.com";
inline constexpr std::string_view broker = "broker.cold-storage.example.com";
inline constexpr std::string_view telemetry = "telemetry.wtp.example.com";
inline constexpr std::string_view scada = "scada.wtp.example.com";
inline constexpr std::string_view historian = "historian.wtp.example.com";
inline constexpr std::string_view local = "localhost";
}  // namespace hosts

// A small badge at the end of an explorer row. Kinds 0 (a state), 1 (a figure) and 4 (an alarm count)
// carry their text in `first`; kinds 2 and 3 (a unit or node in trouble) an icon glyph in `first`
// and a text in `second`; kind 5 an icon glyph in `first`, drawn as a status mark coloured by `index`
// (2 amber, 3 red).
struct RowBadge {
    std::uint8_t kind = 0;
    std::uint8_t index = 0;
    std::string_view first;
    std::string_view second;

    bool operator==(const RowBadge&) const = default;
};

// One child row of a connection in the explorer tree. Its tab is `key` with the connection id as
// target and `target` as the item.
struct ExplorerRow {
    std::vector<RowBadge> badges;
    std::string_view key;  // the tab kind the row opens
    Glyph icon;
    std::string_view label;
    std::uint64_t depth = 2;                 // 2 right under the connection, 3 and 4 nested below
    std::optional<std::string_view> target;  // the tab's item: a unit id, a subscription number, a node
    std::optional<std::string_view> item;    // the chip on the row (unit ids, subscription numbers)
    bool mono = false;                       // the label is an identifier

    bool operator==(const ExplorerRow&) const = default;
};

// A path entry offered while one of the connection's tabs is active.
struct PathEntry {
    std::string label;
    Glyph icon;
    std::uint8_t flag = 0;

    bool operator==(const PathEntry&) const = default;
};

struct DemoConnection {
    std::string id;  // unique across the three kinds
    std::string name;
    std::string initials;
    std::string colour;  // "#" and six upper-case hexadecimal digits
    std::string site;    // the site id
    std::string status;  // one line: security or transport and its settings, or why it is not connected
    std::vector<StatusSegment> status_segments;
    std::vector<StatusSegment> endpoints;  // the text of the first one is the connection's address
    std::vector<PathEntry> palette;
    std::vector<ExplorerRow> rows;
    std::string_view default_view = "server";  // the tab kind opened for a live connection
    std::optional<std::string_view> default_part;
    bool live_plant = false;
    bool read_only = false;
    LinkState state = LinkState::NotConnected;

    // Connected or serving a bench simulator.
    bool live() const { return state == LinkState::Connected || state == LinkState::Serving; }
};

// A connection with empty status and lists, default view "server" and no default part.
DemoConnection connection(std::string id, std::string name, std::string initials, std::string colour,
                          std::string site, bool live_plant, bool read_only, LinkState state);

// One Modbus device row: the unit id and device name, with its badges.
struct DeviceRow {
    std::string_view unit;
    std::string_view name;
    std::vector<RowBadge> badges;
};
// "Bus" (or "Devices" when the bus text holds a "."), "Traffic", "Scan", then the device rows.
std::vector<ExplorerRow> modbus_rows(std::string_view bus, std::span<const DeviceRow> devices);

// One OPC UA subscription row.
struct SubscriptionRow {
    std::string_view number;
    std::string_view name;
    Glyph icon;
    std::vector<RowBadge> badges;
};
// ["Simulator"], "Address space", "Server", "Trace", ["Alarms & events", "History"], subscriptions.
std::vector<ExplorerRow> opcua_rows(bool with_simulator, bool with_alarms, std::span<const SubscriptionRow> subscriptions);

// The figures of an MQTT connection's rows, and its Sparkplug rows (group, edge node, devices).
struct MqttFigures {
    bool with_simulator = false;
    std::string_view keep_alive;
    std::string_view topics;
    std::string_view packets;
    std::string_view subscriptions;
};
std::vector<ExplorerRow> mqtt_rows(const MqttFigures& figures, std::span<const ExplorerRow> sparkplug);

// "Publishing · 500 ms", the session identity and the latency.
std::vector<StatusSegment> opcua_status_segments(std::string identity, std::string latency);

std::vector<DemoConnection> modbus_bench();   // 5 connections
std::vector<DemoConnection> opcua_session();  // 6 connections
std::vector<DemoConnection> mqtt_session();   // 3 connections
// The list of a kind.
std::vector<DemoConnection> connections_of(ProtocolKind kind);

// The name of the connection with this id in any kind's list (Modbus, OPC UA, MQTT in that order),
// else the id itself.
std::string connection_name(std::string_view id);

// One sample frame of the decoder page, its bytes written as hex text.
struct SampleFrame {
    std::string_view id;
    ProtocolKind kind;
    std::string_view label;
    std::string_view hex;
};

}  // namespace halvex::demo::fixture
