/*
 * Checks a watch list's items against a server's namespace array and condenses the results into a
 * summary. Results, items and the indexes in the rows all follow the item order, which is what
 * ties a failure back to its item. The summary holds strings of its own, so it can outlive the
 * snapshot row it was made from.
 */
#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::watch_list {
namespace {

using opc_core::watchlist::NodeRef;
using opc_core::watchlist::ResolveError;

// Handles two kinds of error; `std::get` throws for any other, so a kind added to `ResolveError`
// needs a branch here.
std::string reason_of(const ResolveError& error) {
    if (const auto* uri = std::get_if<ResolveError::UnknownUri>(&error.kind))
        return fmt::format("namespace {} is not in this server's NamespaceArray", uri->uri);
    return fmt::format("the alias `{}` is not declared", std::get<ResolveError::UnknownAlias>(error.kind).alias);
}

}  // namespace

std::string identifier_text(const NodeRef& node) {
    return std::visit([](const auto& form) { return opc_core::nodeid::text::identifier_text(form.identifier); },
                      node.form);
}

std::vector<ItemResolution> resolve_items(const opc_core::watchlist::WatchList& list,
                                          std::span<const std::string> namespace_array) {
    std::vector<NodeRef> nodes;
    nodes.reserve(list.items.size());
    for (const auto& item : list.items) nodes.push_back(item.node);
    return opc_core::watchlist::resolve_node_refs(list.namespaces, nodes, namespace_array);
}

std::vector<UnresolvedRow> unresolved_rows(const opc_core::watchlist::WatchList& list,
                                           std::span<const ItemResolution> resolved) {
    std::vector<UnresolvedRow> rows;
    // `i` counts items, not rows: when items 1 and 3 of four fail, the two rows carry 1 and 3. The
    // identifier stands in only for a missing label; an empty label is kept.
    for (std::size_t i = 0; i < resolved.size() && i < list.items.size(); ++i) {
        if (resolved[i]) continue;
        const auto& item = list.items[i];
        rows.push_back({item.label.value_or(identifier_text(item.node)), i, reason_of(resolved[i].error())});
    }
    return rows;
}

Resolution resolution_for(const opc_core::watchlist::WatchList& list, const live::ConnSnapshot& conn) {
    // Without an array the list is checked against an empty one, which also rules out a server
    // mismatch, as that needs an entry 1.
    if (!conn.namespaces) return resolution_for(list, conn, {});
    return resolution_for(list, conn, *conn.namespaces);
}

Resolution resolution_for(const opc_core::watchlist::WatchList& list, const live::ConnSnapshot& conn,
                          std::span<const std::string> namespaces) {
    const auto resolved = resolve_items(list, namespaces);
    Resolution out;
    out.connection = conn.id;
    out.connection_name = conn.name;
    out.unresolved = unresolved_rows(list, resolved);
    // Entry 1 of the array is the server's own namespace; a list made elsewhere names another.
    if (namespaces.size() >= 2 && !list.application_uri.empty() && list.application_uri != namespaces[1])
        out.server_mismatch = list.application_uri;
    out.item_count = list.items.size();
    out.resolved_count = static_cast<std::size_t>(std::ranges::count_if(resolved, [](const auto& r) { return r.has_value(); }));
    return out;
}

}  // namespace opc_ui::watch_list
