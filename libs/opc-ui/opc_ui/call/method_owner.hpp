// The object a method is called on. The Call service needs the ObjectId beside the MethodId, and a
// method page knows only the method: the owner comes from the method's own references, else from
// the address space the explorer has already cached, where a cached node that lists the method
// among its children is its owner.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/nodes/node_meta.hpp>

#include <opc_core/node_id.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::call {

// The target of the first inverse reference, in browse order, whose target is an Object; the
// reference's type is not looked at (servers organise methods under HasComponent and others).
std::optional<opc_core::NodeId> owner_from_references(const nodes::ReferencesState& references);

// The references first, then the cache of `conn` (null when the connection is gone; the cache's
// side is call::owner_in_cache).
std::optional<opc_core::NodeId> method_owner(const live::ConnSnapshot* conn, const opc_core::NodeId& method,
                                             const nodes::ReferencesState& references);

// The empty state's title and explanation while no owner is known.
std::string owner_missing_title(std::string_view method_name);
std::string_view owner_missing_text(const nodes::ReferencesState& references);

// The first cached node, in the cache's order, whose children hold `method`; none unless the cache
// knows `method` itself as a Method.
std::optional<opc_core::NodeId> owner_in_cache(const live::ConnSnapshot& conn, const opc_core::NodeId& method);

// The same on the connection `conn_id` of `connections`; none when no connection has that id.
std::optional<opc_core::NodeId> method_owner(std::span<const live::ConnSnapshot> connections, std::string_view conn_id,
                                             const opc_core::NodeId& method);

}  // namespace opc_ui::call
