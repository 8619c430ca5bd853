// The references pane of the node page: one Browse of the node in both directions as a grid, a
// click on a reference opening its target's page. While the browse runs, or when it failed, an
// empty state says so instead.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/node_page/inspector.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/queries.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <vector>

namespace opc_ui::node_page {

// The selected reference lives in `state`; a click on a row queues the open of its target.
void references_pane(tessel_ui::Ui& ui, std::vector<UiAction>& queue, const live::ConnSnapshot& conn,
                     const nodes::ReferencesState& references, const opc_core::NodeId& node, proto::Notation notation,
                     NodeViewState& state);

}  // namespace opc_ui::node_page
