// What a write target's attribute read and the engine's node cache say about the node: its data
// type, value rank and access levels, and where its EURange property is.
#pragma once

#include <opc_ui/operations/write_state.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/node_id.hpp>

#include <optional>
#include <vector>

namespace opc_ui::operations {

// The attributes the facts are read from, in the order they are asked for.
const std::vector<std::uint8_t>& write_target_attributes();

// The facts in the results of the read of `write_target_attributes`, each attribute found by its
// id (the first result with it). A result counts only when its status, if any, is Good and its
// value a scalar of a type the attribute can be: otherwise the fact falls back to its default.
NodeFacts node_facts(const std::vector<opc_engine::engine::shared::ReadValue>& results);

// The first child of `node` in the cache's order whose cached browse name is "EURange"; none when
// the cache does not hold the node or it has no such child.
std::optional<opc_core::NodeId> eu_range_child(const opc_engine::engine::shared::NodeInfoMap& cache,
                                               const opc_core::NodeId& node);

// Whether the engine has browsed the node already, so that its children are in the cache.
bool references_fetched(const opc_engine::engine::shared::NodeInfoMap& cache, const opc_core::NodeId& node);

}  // namespace opc_ui::operations
