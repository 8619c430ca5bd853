/*
 * Answers small questions about sites, expanded nodes and connected servers from the arguments
 * alone; only the toggle changes anything, the caller's tree.
 */
#include <opc_ui/address_space/explorer_lookups.hpp>

#include <opc_ui/live/text.hpp>

namespace opc_ui::address_space {

std::string site_key(std::string_view site_name) {
    std::string key = live::slug(site_name);
    return key.empty() ? std::string("site") : key;
}

bool toggle_browse_node(BrowseTree& tree, std::string_view conn, const opc_core::NodeId& node) {
    auto entry = std::pair(std::string(conn), node);
    // The count erase returns doubles as the membership test, so one look-up both finds and
    // collapses the node.
    if (tree.erase(entry)) return false;
    tree.insert(std::move(entry));
    return true;
}

std::vector<opc_core::NodeId> browse_nodes_of(const BrowseTree& tree, std::string_view conn) {
    std::vector<opc_core::NodeId> nodes;
    // Scans every connection's entries and keeps the matching ones.
    for (const auto& [id, node] : tree)
        if (id == conn) nodes.push_back(node);
    return nodes;
}

std::vector<ConnectedChoice> connected_choices(std::span<const live::ConnSnapshot> rows) {
    std::vector<ConnectedChoice> choices;
    for (const live::ConnSnapshot& row : rows)
        if (row.state_tone == live::StateTone::Connected) choices.push_back({row.id, row.name, row.namespaces});
    return choices;
}

}  // namespace opc_ui::address_space
