// The inspector's body for a node without a value (an Object, a Method, a type): its NodeId in
// the three notations, its description and its type facts.
#pragma once

#include <opc_ui/nodes/node_summary.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::node_page {

// "TypeDefinition" and "Children" show "—" when the node has none or they were never counted.
void node_type_body(tessel_ui::Ui& ui, std::uint16_t namespace_index, const views::NotationTexts& texts,
                    proto::Notation current, const nodes::NodeSummary& node);

}  // namespace opc_ui::node_page
