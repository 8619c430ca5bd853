// What the address-space tree and its search results share: what the rows read from the panel,
// a node's page, its icon and the drawing of one row with its menu.
#pragma once

#include <opc_ui/address_space/explorer_lookups.hpp>
#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/view_key.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace opc_ui::address_space {

// What the rows of both lists read, and where they put what the user asks for.
struct RowContext {
    const live::ConnSnapshot& row;
    const BrowseTree& expanded;
    bool show_properties = false;  // Variables may expand to their properties
    const ViewKey* active = nullptr;  // the plug-in's active view; null for none
    std::vector<UiAction>& actions;
};

// The node's page: the connection and the node's NodeId text ("ns=2;s=Pump", "i=85").
ViewKey node_view_key(std::string_view conn, const opc_core::NodeId& node);

// The icon by node class; a folder for an Object of type "FolderType"; a plain object without facts.
std::string_view node_icon(const NodeSummary* browsed);

// The facts the row's node index holds of `node`; null for none.
const NodeSummary* browsed_node(const live::ConnSnapshot& row, const opc_core::NodeId& node);

// Draws the row, selected while `node`'s page is the active view, with the node menu on a
// secondary click; returns the row's interaction. The row's id is "space:" and the node's NodeId
// text, with "#" and `place` after it for any but a node's first line (`TreeRow::place`), so that
// each line of a node shown twice answers on its own.
tessel_ui::chrome::tree::TreeRowResponse show_node_row(tessel_ui::Ui& ui, const RowContext& ctx,
                                                       const opc_core::NodeId& node, const NodeSummary* browsed,
                                                       tessel_ui::chrome::tree::TreeRow& row, std::uint32_t place = 1);

}  // namespace opc_ui::address_space
