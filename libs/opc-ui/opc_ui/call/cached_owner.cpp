/*
 * Finds a node that lists a given method among its children, looking only at what the connection's
 * cache already holds. An empty answer therefore means that no owner is cached, not that the
 * server has none.
 */
#include <opc_ui/call/cached_owner.hpp>

#include <opc_ui/nodes/node_class.hpp>

#include <algorithm>

namespace opc_ui::call {
namespace {


}  // namespace

std::optional<opc_core::NodeId> owner_in_cache(const live::ConnSnapshot& conn, const opc_core::NodeId& method) {
    const address_space::NodeSummary* known = address_space::cached_summary(conn.node_index.get(), method);
    // A node the cache knows as something else is not called, whoever lists it.
    if (!known || known->node_class != nodes::class_method) return std::nullopt;
    // Walks the cached nodes one by one; when several list the method, the first in the
    // container's order is given.
    for (const auto& [node, summary] : conn.node_index->nodes)
        if (std::ranges::find(summary.children, method) != summary.children.end()) return node;
    return std::nullopt;
}

std::optional<opc_core::NodeId> method_owner(std::span<const live::ConnSnapshot> connections, std::string_view conn_id,
                                             const opc_core::NodeId& method) {
    const auto conn = std::ranges::find(connections, conn_id, &live::ConnSnapshot::id);
    if (conn == connections.end()) return std::nullopt;
    return owner_in_cache(*conn, method);
}

}  // namespace opc_ui::call
