/*
 * Picks the pane to draw from the view state and hands it the connection, node and queue it needs.
 * The pointers in NodePanes are dereferenced without a check.
 */
#include <opc_ui/node_page/node_panes.hpp>

#include <opc_ui/node_page/references_pane.hpp>

namespace opc_ui::node_page {

void node_panes(tessel_ui::Ui& ui, std::vector<UiAction>& queue, const NodePanes& in, operations::OperationState& ops,
                NodeViewState& state, const call::CallPanel& call_panel) {
    const NodeInspector& node = in.inspector;
    switch (state.pane) {
    case references_pane_shown:
        references_pane(ui, queue, *node.conn, *in.references, node.node->node_id, node.notation, state);
        return;
    case method_pane_shown:
        call::method_owner_pane(ui, {in.snapshot, node.conn->id, &node.node->node_id, node.node->name, in.references},
                          call_panel);
        return;
    // A pane number without a case of its own ends up here, so an unexpected value still shows the
    // attributes.
    default: node_inspector(ui, queue, node, ops, state); return;
    }
}

}  // namespace opc_ui::node_page
