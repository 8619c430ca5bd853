// What the window knows of one connected server, kept in its live entry: the Server nodes read,
// the node metadata of the nodes the user opened, and a read-only copy of both for the views,
// rebuilt whole whenever anything in it changed (views holding the old copy keep it until they let
// go of it).
#pragma once

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/nodes/node_summary.hpp>
#include <opc_ui/server/server_nodes.hpp>

#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace opc_ui::nodes {

struct RefRow {
    std::string reference;
    std::string label;
    opc_core::NodeId target;
    bool forward = true;
    EngineClass target_class = EngineClass::Unspecified;
    friend bool operator==(const RefRow&, const RefRow&) = default;
};

struct RowsNotYet {};
struct RefRows {
    std::vector<RefRow> rows;  // in browse order
};
struct RowsFailed {
    std::string text;
};
using NodeViewReferences = std::variant<RowsNotYet, RefRows, RowsFailed>;

struct BodyLoading {};
struct BodyFailed {
    std::string text;
};
using NodeViewBody = std::variant<BodyLoading, BodyFailed, NodeSummary>;

struct NodeView {
    opc_core::NodeId node_id;
    EngineClass node_class = EngineClass::Unspecified;  // Unspecified until known
    NodeViewReferences references;
    NodeViewBody body;
    // Why the properties or the data type name could not be read; the body stays shown.
    std::optional<std::string> note;
};

struct ServerInfo {
    server::ServerNodesRead server_nodes;
    std::map<opc_core::NodeId, NodeView> nodes;
};
using SharedServerInfo = std::shared_ptr<const ServerInfo>;

struct ServerInfoCache {
    server::ServerNodesRead server_nodes;
    // The outstanding Server nodes read and when it went out.
    std::optional<std::pair<opc_engine::RequestId, std::chrono::steady_clock::time_point>> server_nodes_request;
    NodeTable nodes;
    SharedServerInfo published = std::make_shared<const ServerInfo>();
    bool changed = false;  // set by every answer taken and every request sent; cleared by publishing
};

}  // namespace opc_ui::nodes
