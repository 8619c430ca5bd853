// The context menu of a row of the address-space tree and of its search results: open the node's
// page, call it, subscribe to it, make a project tag of it, open its history, and copy its NodeId
// in each notation. The entries are data, built from the connection's row and what the browse
// cache knows of the node; drawing them only appends the chosen entry's action.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/menu.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <vector>

namespace opc_ui::address_space {

// The node's label, else (nothing cached about it) its NodeId text ("ns=2;s=Pump", "i=85").
std::string node_menu_caption(const opc_core::NodeId& node, const NodeSummary* browsed);

// The entries below the caption in menu order; the first copy entry carries the separator. A node
// the cache knows nothing of gets "Open" and the copy entries only: there is no node class to go by.
std::vector<subscriptions::MenuEntry> node_menu_entries(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                                   const NodeSummary* browsed);

// The menu of a node's row; a clicked entry's action goes to `actions`.
void node_menu(tessel_ui::Ui& ui, const live::ConnSnapshot& row, const opc_core::NodeId& node,
               const NodeSummary* browsed, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::address_space
