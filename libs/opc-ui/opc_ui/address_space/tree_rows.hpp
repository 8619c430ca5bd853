// The rows of the address-space tree: each node with its icon, label, browse name and note, its
// expander while it can expand, selected while its page is the active view. A click expands or
// collapses a node that can expand and opens the page of any other.
#pragma once

#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/address_space/row_parts.hpp>

#include <tessel_ui/chrome/tree.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::address_space {

// What one tree line shows, before it is drawn.
struct TreeFace {
    std::string_view icon;
    std::string label;
    std::optional<std::string> alternative;  // the browse name, when it differs from the label
    std::optional<std::string> note;         // "loading", or the type definition's name
    tessel_ui::chrome::tree::Expander expander = tessel_ui::chrome::tree::Expander::Leaf;
};

// The face of `node`; `browsed` null when the node index has no facts of it.
TreeFace tree_face(const opc_core::NodeId& node, const NodeSummary* browsed, bool expanded, bool show_properties);

// Draws the given lines of the flattened tree.
void tree_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const TreeRow> rows);

}  // namespace opc_ui::address_space
