// The questions the plug-in asks about nodes: a node's details (its references, its class and the
// attributes that make sense for that class; nodes/node_cache) and a node's children. Each request is recorded in
// the connection's live entry, so that its answer finds its node and the same question is not
// asked twice while it is open. Nothing here waits for the engine.
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_core/node_id.hpp>

#include <string_view>

namespace opc_ui::action {

// Asks for the node's references, and for its attributes when its class is known (from an earlier
// answer or the engine's node cache), else for its class. A node already opened is asked again only
// when `reload`, and not while an earlier question about it is unanswered.
void load_node(live::SessionsView live, std::string_view id, const opc_core::NodeId& node, bool reload);

// Asks for the node's children unless the engine knows them already.
void browse_children(live::SessionsView live, std::string_view id, const opc_core::NodeId& node);

// Asks for the node's children even when the engine knows them (the server's address space may
// have changed since), unless a Browse of the node is still unanswered.
void browse_again(live::SessionsView live, std::string_view id, const opc_core::NodeId& node);

// Sends Browse unless one is outstanding for the node (or answered, until it fails).
void browse_once(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine, const opc_core::NodeId& node);

}  // namespace opc_ui::action
