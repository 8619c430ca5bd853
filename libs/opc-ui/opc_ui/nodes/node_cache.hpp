// One frame of a connection's node and server information: the engine's answers to the reads the
// cache sent are folded in, the follow-up reads they make possible go out, and when anything
// changed a fresh read-only copy is published for the views. Runs under the engine's read lock;
// the caller marks the answers taken once it lets go of the lock.
#pragma once

#include <opc_ui/nodes/node_reads.hpp>
#include <opc_ui/nodes/server_info.hpp>

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace opc_ui::nodes {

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
