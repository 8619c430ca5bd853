// How a watch list fares on one server: which of its items the server's namespace array cannot
// place, and whether the list was made on another server. A picture of the moment the list was
// opened or saved; it is not recomputed when the server's namespaces change later.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <opc_core/watchlist/watch_list.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::watch_list {

struct UnresolvedRow {
    std::string label;  // the item's label, else its identifier text
    std::size_t item_index = 0;
    std::string reason;
    friend bool operator==(const UnresolvedRow&, const UnresolvedRow&) = default;
};

struct Resolution {
    std::string connection;
    std::string connection_name;
    std::vector<UnresolvedRow> unresolved;  // in item order
    std::optional<std::string> server_mismatch;  // the list's applicationUri when made elsewhere
    std::size_t item_count = 0;
    std::size_t resolved_count = 0;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// The text of the node's identifier with its kind ("s=T1", "i=7"), whatever its namespace form.
std::string identifier_text(const opc_core::watchlist::NodeRef& node);

using ItemResolution = std::expected<opc_core::NodeId, opc_core::watchlist::ResolveError>;

// One result per item, in item order, against the server's namespace array.
std::vector<ItemResolution> resolve_items(const opc_core::watchlist::WatchList& list,
                                          std::span<const std::string> namespace_array);

// The rows of the items that did not resolve.
std::vector<UnresolvedRow> unresolved_rows(const opc_core::watchlist::WatchList& list,
                                           std::span<const ItemResolution> resolved);

// The list against a namespace array of the connection.
Resolution resolution_for(const opc_core::watchlist::WatchList& list, const live::ConnSnapshot& conn,
                          std::span<const std::string> namespace_array);
// The list against the connection row's namespace array.
Resolution resolution_for(const opc_core::watchlist::WatchList& list, const live::ConnSnapshot& conn);

}  // namespace opc_ui::watch_list
