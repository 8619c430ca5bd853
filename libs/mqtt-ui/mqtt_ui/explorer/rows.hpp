// The explorer's rows under an MQTT connection that has a session: the session, its topics, the
// Sparkplug B namespace (edge nodes and their devices, with birth and death), the packets and the
// subscriptions, and the bench simulator for its own connection. The rows are built fresh from the
// engine's state on every call; the explorer's search keeps the rows whose label holds the query
// and every row above them.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::explorer {

enum class BadgeKind : std::uint8_t { Count, Quiet, Dead, Alert, Marker };

struct RowBadge {
    BadgeKind kind = BadgeKind::Count;
    std::string text;
    std::string_view glyph{};  // Dead and Marker
    friend bool operator==(const RowBadge&, const RowBadge&) = default;
};

struct ExplorerRow {
    std::string label;
    std::vector<RowBadge> badges;
    // The node or device a Sparkplug row's tab selects, by its key ("group/node", "group/node/device").
    std::optional<std::string> focus;
    std::string group;  // a Sparkplug row's group
    std::string_view icon{};
    int depth = 2;
    bool entity = false;  // a Sparkplug node or device
    bool node = false;    // a Sparkplug edge node (it has a context menu)
    plugin::WorkspaceTab tab = plugin::WorkspaceTab::Session;
};

// The rows of one connection's session; `sim_faults` is the number of bench faults switched on.
// `inbound_rate`: the session's rate as counted already; without it it is counted here.
std::vector<ExplorerRow> connection_rows(const store::Profile& profile, const mqtt_engine::ConnState& conn,
                                         std::int64_t now_ms, std::size_t sim_faults,
                                         std::optional<double> inbound_rate = std::nullopt);

// Marks the node and device rows that a gateway finding of connection `conn` names by its Sparkplug
// topic (the edge node and, for a device, the device; the group is not compared).
void add_gateway_markers(std::vector<ExplorerRow>& rows, std::span<const proto::GatewayFinding> findings, std::string_view conn);

// The rows a search keeps, by index in order: every row whose label contains the query (both
// case-folded; folding the shell's folded search text again changes nothing) and each of its
// ancestors. An empty query keeps every row.
std::vector<std::size_t> filtered_rows(const std::vector<ExplorerRow>& rows, std::string_view query);
// True when some row's label contains the non-empty query (both case-folded).
bool rows_match(const std::vector<ExplorerRow>& rows, std::string_view query);

}  // namespace mqtt_ui::explorer
