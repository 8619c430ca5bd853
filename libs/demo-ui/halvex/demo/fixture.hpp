// The canned world of the demo plug-ins: per protocol kind, its connections with their explorer
// rows, its project documents and its decoder samples. Plain functions that read nothing from disk
// or the environment and keep no state: every call builds its content afresh. Site and connection ids
// match those the sample project's tags name ("bench", "wtp", "pkg"; "wtp"). Modbus and MQTT have
// their real plug-ins in every build, so only OPC UA has canned content.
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

// A small badge at an explorer row's end. Kinds 0, 1 and 4 carry one text in `first`; kinds 2 and 3 an
// icon glyph in `first` and a text in `second`; kind 5 an icon glyph in `first`, drawn as a mark in the
// status colour of `index` (2 amber, 3 red).
struct RowBadge {
    std::uint8_t kind = 0;
    std::uint8_t index = 0;
    std::string_view first;
    std::string_view second;
};

// One entry of the location path offered while one of a connection's tabs is active; a set flag
// marks machine text (an endpoint, a unit, a file name).
struct PathEntry {
    std::string label;
    Glyph icon;
    std::uint8_t flag = 0;
};

// One child row of a connection in the explorer tree. Its tab is `key` with the connection id as
// target and `target` as the item.
struct ExplorerRow {
    std::vector<RowBadge> badges;  // in order, at the row's end
    std::string_view key;    // the tab kind the row opens
    Glyph icon;
    std::string_view label;
    std::uint64_t depth = 2;                 // 2 right under the connection, 3 and 4 nested below
    std::optional<std::string_view> target;  // the tab's item: a unit id, a subscription number, a node
    std::optional<std::string_view> item;    // the chip on the row (unit ids, subscription numbers)
    bool mono = false;                       // the label is an identifier
};

struct DemoConnection {
    std::string id;  // unique across the three kinds
    std::string name;
    std::string initials;
    std::string colour;  // "#" and six upper-case hexadecimal digits
    std::string site;    // the site id
    std::string status;  // one line: security or transport, or why it is not connected
    std::vector<StatusSegment> status_segments;  // live figures for the status bar
    std::vector<StatusSegment> endpoints;        // where it goes; the first text is its address
    std::vector<PathEntry> palette;              // path entries while one of its tabs is active
    std::vector<ExplorerRow> rows;
    std::string_view default_view = "server";  // the tab kind opened for a live connection
    std::optional<std::string_view> default_part;
    bool live_plant = false;
    bool read_only = false;
    LinkState state = LinkState::NotConnected;

    bool live() const { return state == LinkState::Connected || state == LinkState::Serving; }
};

// The sample plant's host names: each connection that shows a host uses its one name throughout.
namespace hosts {
inline constexpr std::string_view scada = "scada01.wtp.plant.example";
inline constexpr std::string_view historian = "hist01.wtp.plant.example";
inline constexpr std::string_view broker = "broker.cold.plant.example";
inline constexpr std::string_view telemetry = "telemetry.wtp.plant.example";
inline constexpr std::string_view ssh_bastion = "bastion.cold.plant.example";
}  // namespace hosts

std::vector<DemoConnection> opcua_session();  // 6 connections
// The list of a kind; none for Modbus and MQTT, whose real plug-ins list the saved connections.
std::vector<DemoConnection> connections_of(ProtocolKind kind);

// The name of the connection with this id in any kind's list, else the id itself.
std::string connection_name(std::string_view id);

// One project document of a kind: a watch list.
struct ProjectDocument {
    std::optional<std::uint64_t> count;  // registers, items or entries
    std::string file;
    std::string title;
    std::optional<std::string> connection;
    halvex::TabKey open;        // kind "watch", the file as item, the protocol as its byte
    std::string_view kind_label;  // "Watch list"
};

// Kind 1 OPC UA; none for the other kinds.
std::vector<ProjectDocument> watch_list(std::uint8_t kind);

// One sample frame of the decoder page, its bytes written as hex text.
struct SampleFrame {
    std::string_view id;
    ProtocolKind kind;
    std::string_view label;
    std::string_view hex;
};

// Every kind's samples, in display order.
std::span<const SampleFrame> decoder_samples();

}  // namespace halvex::demo::fixture
