// Small look-ups the dispatcher makes around the explorer and the browse panel: a site's explorer
// key, the browse panel's expanded nodes, and the connected servers the go-to dialog offers. They
// read the snapshot and the view state only.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::address_space {

// The explorer's key of a site ("s:" and this): the slug of its name, "site" when that is empty.
std::string site_key(std::string_view site_name);

// The nodes shown expanded in the browse panel, per connection id.
using BrowseTree = std::set<std::pair<std::string, opc_core::NodeId>, std::less<>>;

// Collapses an expanded node, expands any other; true when it is now expanded.
bool toggle_browse_node(BrowseTree& tree, std::string_view conn, const opc_core::NodeId& node);

// The expanded nodes of one connection, in the tree's order.
std::vector<opc_core::NodeId> browse_nodes_of(const BrowseTree& tree, std::string_view conn);

struct ConnectedChoice {
    std::string id;
    std::string name;
    live::SharedNamespaces namespaces;
};

// The connected rows, in row order.
std::vector<ConnectedChoice> connected_choices(std::span<const live::ConnSnapshot> rows);

}  // namespace opc_ui::address_space
