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

// One child row of a connection in the explorer tree. Its tab is `key` with the connection id as
// target and `target` as the item.
struct ExplorerRow {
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
    std::vector<ExplorerRow> rows;
    std::string_view default_view = "server";  // the tab kind opened for a live connection
    std::optional<std::string_view> default_part;
    bool live_plant = false;
    bool read_only = false;
    LinkState state = LinkState::NotConnected;

    bool live() const { return state == LinkState::Connected || state == LinkState::Serving; }
};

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
