// The body of the node page under its tab row: the attributes pane, the references pane or the
// method pane, as the node's view state says. The page keeps the state per node; the panes only
// draw and queue.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/call/panel.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/node_page/inspector.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/operations/state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <vector>

namespace opc_ui::node_page {

inline constexpr std::uint8_t references_pane_shown = 1;
inline constexpr std::uint8_t method_pane_shown = 2;

struct NodePanes {
    NodeInspector inspector;  // the connection, the node's facts and value, the notation
    const live::Snapshot* snapshot = nullptr;
    const nodes::ReferencesState* references = nullptr;
};

void node_panes(tessel_ui::Ui& ui, std::vector<UiAction>& queue, const NodePanes& in, operations::OperationState& ops,
                NodeViewState& state, const call::CallPanel& call_panel);

}  // namespace opc_ui::node_page
