// The server search: a breadth-first walk of a connection's object tree from the Objects folder,
// collecting every node it finds. It is started and stopped by the user and advanced once a frame.
// A reference back to a node already found is not followed (the walk's visited set), a depth and a
// node limit end it, at most four Browse requests are out at a time and a frame expands at most a
// budget of nodes, so a large address space that is already cached is spread over frames.
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/address_space/node_index.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::address_space {

inline constexpr std::size_t walk_browses_at_once = 4;
inline constexpr std::size_t search_nodes_per_frame = 2'000;
inline constexpr std::uint64_t search_depth_limit = 8;
inline constexpr std::uint64_t search_node_limit = 5'000;

struct ChildEntry {
    opc_core::NodeId node;
    bool walkable = false;  // itself cached, an Object or a View, and not of namespace 0
};

// The children of a node whose children the cache knows, in the server's order; none otherwise.
std::optional<std::vector<ChildEntry>> cached_children(const NodeCache& cache, const opc_core::NodeId& node);

// Adds the known children of `node`, found at `depth`, to the walk: each child not visited yet is
// visited, and one to descend into is queued one level deeper while that is below the depth limit.
// Reaching a limit marks the walk truncated; the node limit also empties the queue.
void expand_node(live::WalkState& walk, const opc_core::NodeId& node, std::uint64_t depth, const NodeCache& cache);

// A walk from the Objects folder, which is queued at depth 0 and counts as visited.
live::WalkState new_search_walk();

// The search of a connection by its id: the reason when it cannot start ("The engine is not
// running.", "That server is not connected."); a running walk goes on untouched, any other is
// replaced by a new one. Adds 1 to `ui_revision` when it starts one.
std::optional<std::string> start_search(live::SessionsView live, std::string_view conn_id);

// Stops a running walk (its visited set stays); adds 1 to `ui_revision` when the entry has a walk.
void stop_search(live::SessionsView live, std::string_view conn_id);

using SendBrowse = std::function<opc_engine::RequestId(opc_engine::ConnId, const opc_core::NodeId&)>;

// One frame of a running walk: ends it when the session is gone, expands the answered Browse
// requests (their ids go to `answered`) and then the queue's front, cached nodes at once and others
// by sending Browse, expanding at most `budget` nodes. True when what the connection row shows of
// it changed.
bool step_search(live::WalkState& walk, const opc_engine::engine::shared::ConnRecord* record,
                 const opc_engine::engine::shared::State& engine, const SendBrowse& browse,
                 std::vector<opc_engine::RequestId>& answered, std::size_t budget = search_nodes_per_frame);

// Steps every running walk of the live entries under the engine's read lock, then takes the
// answers they used; adds 1 to `ui_revision` when one changed. Nothing without an engine.
void search_frame(live::SessionsView live);

}  // namespace opc_ui::address_space
