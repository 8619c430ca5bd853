// The attributes pane of the node page: a count header with "Read again", the attribute grid and
// the node's side panel. It reads the snapshot and the node's facts; every request leaves it as a
// queued action.
//
// The inspector's body: for a node with a value its NodeId, the DataValue, the value's properties,
// the access levels and, for a variable, the write editor; for a node without a value (an Object,
// a Method, a type) its NodeId in the three notations, its description and its type facts. And the
// panel's foot line.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/nodes/node_summary.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/data_value_view.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Every piece in `font`, in the colour its style selects.
tessel_ui::TextJob spans_job(std::span<const nodes::TextPart> parts, const tessel_ui::theme::Colours& palette,
                             tessel_ui::FontId font);

// "250.5 ms"; for 0, a negative interval or NaN "0 " and the muted "as fast as the server can".
std::vector<nodes::TextPart> sampling_parts(double interval_ms);

// "0x03" and the muted " CurrentRead, CurrentWrite".
std::vector<nodes::TextPart> access_parts(std::uint8_t access_level);

// The names of the bits the node allows and this session may not use; none when there are none.
std::optional<std::string> withheld_access(std::uint8_t access_level, std::uint8_t user_access_level);

struct NodeBody {
    std::uint16_t namespace_index = 0;
    const views::NotationTexts* texts = nullptr;
    proto::Notation current = proto::Notation::Index;
    const nodes::NodeSummary* node = nullptr;
    const views::ValueRecord* record = nullptr;
    const views::ValueReading* reading = nullptr;
};

// The body for a node with a value.
void attributes_body(tessel_ui::Ui& ui, const NodeBody& body, operations::OperationState& ops, const live::ConnSnapshot& conn);

// "Read with MaxAge 0" at the left, the value's type at the right.
void inspector_foot(tessel_ui::Ui& ui, const nodes::NodeSummary& node);

// The body for a node without a value: "TypeDefinition" and "Children" show "—" when the node has none or they were never counted.
void node_type_body(tessel_ui::Ui& ui, std::uint16_t namespace_index, const views::NotationTexts& texts,
                    proto::Notation current, const nodes::NodeSummary& node);

}  // namespace opc_ui::node_page
