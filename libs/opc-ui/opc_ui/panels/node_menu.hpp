// The menu that a secondary click opens on a row of the address-space tree or of its search
// results: what can be done with that node without leaving the explorer. Every entry only raises an
// action; the dispatcher does the work in the same frame.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/live/node_index.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <vector>

namespace opc_ui::panels {

// The menu of a node's row; a clicked entry's action goes to `actions`.
void node_menu(tessel_ui::Ui& ui, const live::ConnSnapshot& row, const opc_core::NodeId& node,
               const live::NodeSummary* browsed, std::vector<UiAction>& actions);

}  // namespace opc_ui::panels
