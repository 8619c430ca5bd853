// The object a method belongs to, as the connection's cached address space tells it: the Call
// service needs the ObjectId beside the MethodId, and when the method's own references do not
// name one, a cached node that lists the method among its children does.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>

#include <optional>
#include <span>
#include <string_view>

namespace opc_ui::call {

// The first cached node, in the cache's order, whose children hold `method`; none unless the cache
// knows `method` itself as a Method.
std::optional<opc_core::NodeId> owner_in_cache(const live::ConnSnapshot& conn, const opc_core::NodeId& method);

// The same on the connection `conn_id` of `connections`; none when no connection has that id.
std::optional<opc_core::NodeId> method_owner(std::span<const live::ConnSnapshot> connections, std::string_view conn_id,
                                             const opc_core::NodeId& method);

}  // namespace opc_ui::call
