/*
 * Resolves a method's owner in two stages, each giving an empty optional when it finds nothing: a
 * scan of the method's references, then a scan of the cached nodes and their children. No result
 * is kept, so a later call can find an owner once the references or the cache have changed.
 */
#include <opc_ui/call/method_owner.hpp>

#include <opc_ui/nodes/node_class.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::call {

std::optional<opc_core::NodeId> owner_from_references(const nodes::ReferencesState& references) {
    // In any state but a loaded list there are no rows to look at, which counts as no owner.
    const auto* list = std::get_if<nodes::ReferencesList>(&references);
    if (list == nullptr) return std::nullopt;
    for (const auto& row : list->rows)
        if (!row.is_forward && row.node_class == nodes::EngineClass::Object) return row.node;
    return std::nullopt;
}

std::optional<opc_core::NodeId> method_owner(const live::ConnSnapshot* conn, const opc_core::NodeId& method,
                                             const nodes::ReferencesState& references) {
    // An owner named by the references is returned even when `conn` is null; only the cache needs
    // the connection.
    if (auto owner = owner_from_references(references)) return owner;
    if (conn == nullptr) return std::nullopt;
    return call::owner_in_cache(*conn, method);
}

std::string owner_missing_title(std::string_view method_name) { return fmt::format("Call {}", method_name); }

std::string_view owner_missing_text(const nodes::ReferencesState& references) {
    if (std::holds_alternative<nodes::ReferencesNotYet>(references))
        return "Finding the object this method belongs to.";
    return "The object this method belongs to is not among its references.";
}

std::optional<opc_core::NodeId> owner_in_cache(const live::ConnSnapshot& conn, const opc_core::NodeId& method) {
    // The loop below uses `node_index` without a null test of its own; it relies on a summary
    // having been found in it.
    const address_space::NodeSummary* known = address_space::cached_summary(conn.node_index.get(), method);
    // A node the cache knows as something else is not called, whoever lists it.
    if (!known || known->node_class != nodes::class_method) return std::nullopt;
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
