// The Reads sent for a node's metadata: which attributes a node of each class has read, and the
// sender through which the cache's steps reach the engine (a test hands in its own).
#pragma once

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/nodes/server_info.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace opc_ui::nodes {

// Sends one Read of these attributes of these nodes on the connection; the id its answer comes under.
using ReadSender = std::function<opc_engine::RequestId(std::vector<opc_core::NodeId>, std::vector<std::uint8_t>)>;

// The sender of Reads on the engine's connection; the engine handle must outlive it.
ReadSender engine_reads(const opc_engine::engine::EngineHandle& engine, opc_engine::ConnId conn);

// The attribute ids read of a node of this class, in sending order: NodeId, NodeClass,
// BrowseName, DisplayName and Description first, then the class's own.
std::vector<std::uint8_t> node_attributes(std::uint8_t node_class);

// Sends the Read of the class's attributes of the node and records it as pending.
void read_class_attributes(const ReadSender& read, NodeMeta& meta, const opc_core::NodeId& node,
                           std::uint8_t node_class, std::chrono::steady_clock::time_point now);

// An outstanding Server nodes read unanswered for this long is taken as lost (the engine dropped
// it or went away), so that the server page's next refresh asks again instead of waiting forever.
inline constexpr std::chrono::minutes server_nodes_patience{2};

// Sends the Read of the 25 Server nodes when `refresh` is set or nothing was read yet; never while
// a read is outstanding and not yet lost. The first read shows as Reading; a refresh keeps the
// last outcome shown until its answer.
void request_server_nodes(ServerInfoCache& cache, const ReadSender& read, std::chrono::steady_clock::time_point now,
                          bool refresh);

}  // namespace opc_ui::nodes
