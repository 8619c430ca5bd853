// The node page: the tab of one node of a connected server. It has the node read once, then shows
// it under its sections (Attributes, References and, for a method, Call) below a header with the
// section switch and the toolbar. Until the node is read it shows why not: a NodeId that does not
// parse, no session, the read under way or failed. It never talks to the engine: the read and the
// toolbar's requests leave as queued actions.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/call/panel.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/node_page/header.hpp>
#include <opc_ui/node_page/inspector.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/nodes/server_info.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/state/views.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::node_page {

// What the page shows in place of its sections, or that it shows them.
enum class NodePageState : std::uint8_t {
    Nothing,       // no such connection
    BadNodeId,     // the text does not parse
    NotConnected,  // the connection has no active session
    Reading,       // the read was asked and has not answered (or is to be asked now)
    Failed,        // the read failed: the record's message says why
    Read,
};

struct NodePageCheck {
    NodePageState state = NodePageState::Nothing;
    const live::ConnSnapshot* conn = nullptr;
    std::optional<opc_core::NodeId> node;
    const nodes::NodeView* record = nullptr;  // none while nothing was asked
};

// The checks before anything is drawn, in order: connection, NodeId, session, the node's record.
NodePageCheck check_node_page(const live::Snapshot& snapshot, std::string_view conn_id, std::string_view node_text);

// The section to show (`attributes_section`, `references_section`, `call_section`): the stored one, Call only for a Method; without one Call for a Method and
// Attributes for any other node.
std::uint8_t node_section(std::optional<std::uint8_t> stored, nodes::EngineClass node_class);

// The body under the header: the attributes pane, the references pane or the method pane, as the
// node's view state says. The page keeps the state per node; the panes only draw and queue.
inline constexpr std::uint8_t references_pane_shown = 1;
inline constexpr std::uint8_t method_pane_shown = 2;

struct NodePanes {
    NodeInspector inspector;  // the connection, the node's facts and value, the notation
    const live::Snapshot* snapshot = nullptr;
    const nodes::ReferencesState* references = nullptr;
};

void node_panes(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const NodePanes& in, operations::OperationState& ops,
                NodeViewState& state, const call::CallPanel& call_panel);

struct NodePageContext {
    const live::Snapshot* snapshot = nullptr;  // never null
    std::vector<action::UiAction>* queue = nullptr;    // never null
    operations::OperationState* ops = nullptr;        // never null
    const live::LiveLink* live = nullptr;      // the nodes' references as browsed; null: none yet
    proto::Notation notation = proto::Notation::Index;
};

// Draws the page of the node view `view` (connection `conn_id`, NodeId `node_text` as the key
// holds it). The chosen section and the panes' selections live in the ui's memory per view.
void node_page(tessel_ui::Ui& ui, const NodePageContext& context, const state::ViewKey& view, std::string_view conn_id,
               std::string_view node_text);

}  // namespace opc_ui::node_page
