// The attributes pane of the node page: a count header with "Read again", the attribute grid and
// the node's side panel. It reads the snapshot and the node's facts; every request leaves it as a
// queued action.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/nodes/node_summary.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace opc_ui::node_page {

// What the node page remembers of one node between frames.
struct NodeViewState {
    std::size_t selected_attribute = 0;
    std::size_t selected_reference = 0;
    std::uint8_t pane = 0;  // 1 references, 2 method, anything else the attributes
};

// The node's value as read, absent for nodes without a Value attribute.
struct NodeValue {
    const views::ValueRecord* record = nullptr;
    const views::ValueReading* reading = nullptr;
};

struct NodeInspector {
    const live::ConnSnapshot* conn = nullptr;
    const nodes::NodeSummary* node = nullptr;
    NodeValue value;
    std::string node_text;  // the text the page was opened with; travels in the actions unchanged
    proto::Notation notation = proto::Notation::Index;
};

// The selection after a re-read: the last row when it lies beyond the end, 0 without rows.
std::size_t clamped_selection(std::size_t selected, std::size_t rows);

void node_inspector(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const NodeInspector& in, operations::OperationState& ops,
                    NodeViewState& state);

}  // namespace opc_ui::node_page
