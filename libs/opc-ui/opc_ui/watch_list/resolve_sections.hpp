// The Resolve and Not resolved sections of a watch-list page: how each namespace the file declares
// maps onto the server it was resolved on today, and the items that did not resolve, with why.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/watchlist/watch_list.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::watch_list {

struct NamespaceLine {
    std::string alias;
    std::string uri;
    std::optional<std::size_t> index;  // in the server's namespace array; none when it is not there
    std::size_t items = 0;             // the file's items written with this alias
};

// One line per declared namespace, in file order, against `server` (none: not found anywhere).
std::vector<NamespaceLine> namespace_lines(const opc_core::watchlist::WatchList& list,
                                           const live::ConnSnapshot* server);

// "ns={} today · {} items", or "not in the NamespaceArray · {} items".
std::string namespace_status(const NamespaceLine& line);

// "Resolve", "on {server}", and the namespace rows.
void resolve_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                     const ::opc_ui::watch_list::Resolution& summary, const live::ConnSnapshot* server);

// "Not resolved" with a row per unresolved item; nothing when every item resolved.
void unresolved_section(tessel_ui::Ui& ui, const ::opc_ui::watch_list::Resolution& summary);

}  // namespace opc_ui::watch_list
