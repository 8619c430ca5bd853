// One frame of a connection's node and server information: the engine's answers to the reads the
// cache sent are folded in, the follow-up reads they make possible go out, and when anything
// changed a fresh read-only copy is published for the views. Runs under the engine's read lock;
// the caller marks the answers taken once it lets go of the lock. Here too are the Reads sent for
// a node's metadata: which attributes a node of each class has read, and the sender through which
// the cache's steps reach the engine (a test hands in its own).
#pragma once

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/nodes/server_info.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace opc_ui::nodes {

// Sends one Read of these attributes of these nodes on the connection; the id its answer comes under.
using ReadSender = std::function<opc_engine::RequestId(std::vector<opc_core::NodeId>, std::vector<std::uint8_t>)>;

// The sender of Reads on the engine's connection; the engine handle must outlive it.
ReadSender engine_reads(const opc_engine::engine::EngineHandle& engine, opc_engine::ConnId conn);

// The attribute ids read of a node of this class, in sending order: NodeId, NodeClass,
// BrowseName, DisplayName and Description first, then the class's own.
std::vector<std::uint8_t> node_attributes(EngineClass node_class);

// Sends the Read of the class's attributes of the node and records it as pending.
void read_class_attributes(const ReadSender& read, NodeMeta& meta, const opc_core::NodeId& node,
                           EngineClass node_class, std::chrono::steady_clock::time_point now);

// An outstanding Server nodes read unanswered for this long is taken as lost (the engine dropped
// it or went away), so that the server page's next refresh asks again instead of waiting forever.
inline constexpr std::chrono::minutes server_nodes_patience{2};

// Sends the Read of the 25 Server nodes when `refresh` is set or nothing was read yet; never while
// a read is outstanding and not yet lost. The first read shows as Reading; a refresh keeps the
// last outcome shown until its answer.
void request_server_nodes(ServerInfoCache& cache, const ReadSender& read, std::chrono::steady_clock::time_point now,
                          bool refresh);

// What a pass needs besides the cache: the connection's Read sender, the engine's results, the
// steady clock's now, and where the ids of the answers it used go.
struct PassInputs {
    const ReadSender& read;
    const opc_engine::engine::shared::State& state;
    std::chrono::steady_clock::time_point now;
    std::vector<opc_engine::RequestId>& answered;
};

// The whole pass; true when `published` was rebuilt.
bool update_server_info(ServerInfoCache& cache, const PassInputs& inputs);

// Step 1: every answered node request of every entry, then the follow-up reads; true when an
// answer was taken.
bool take_node_answers(NodeTable& nodes, const PassInputs& inputs);

// Step 2: the answer of the outstanding Server nodes read; true when it was taken.
bool take_server_nodes_answer(ServerInfoCache& cache, const PassInputs& inputs);

// Step 3: the read-only copy of the cache the views draw from.
ServerInfo publish(const ServerInfoCache& cache);

// From `at` on, the first forward HasProperty reference named "EngineeringUnits" or "EURange" as
// (target, name), moving `at` past it; none at the end of the list.
std::optional<PropertyNode> next_unit_property(const std::vector<opc_engine::engine::shared::ReferenceRow>& rows,
                                               std::size_t& at);

}  // namespace opc_ui::nodes
