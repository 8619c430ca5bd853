// The pieces of the node summary that turn one attribute into its row (nodes/attribute_rows.cpp)
// and the Value attribute into the items grid's record (nodes/value_row.cpp).
#pragma once

#include <opc_ui/nodes/node_summary.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::nodes {

// What every row may need of the whole node, worked out before the rows.
struct RowContext {
    const opc_core::NodeId* node = nullptr;
    std::string data_type;       // with "[]" for an array
    std::string data_type_bare;  // without it
    std::string unit;
    std::optional<std::uint8_t> range_decimals;
};

// The row of one attribute; the Value row also fills `summary.value_row`, and the access, sampling
// and historizing rows their members of `summary`.
AttrRow attribute_row(const AttrValue& attribute, const RowContext& context, NodeSummary& summary);

// The Value attribute as the items grid keeps an item, and the parts of its row.
std::vector<TextPart> value_parts(const AttrValue& attribute, const RowContext& context, NodeSummary& summary);

}  // namespace opc_ui::nodes
