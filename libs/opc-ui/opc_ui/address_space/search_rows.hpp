// The rows of the address-space search: each browsed node that matches, with its browse name and
// the name of its parent, the query marked in its label and its browse path as the tooltip. A
// click opens the node's page.
#pragma once

#include <opc_ui/address_space/row_parts.hpp>

#include <opc_core/node_id.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::address_space {

// What one result line shows besides its icon and label.
struct HitFace {
    std::optional<std::string> alternative;  // the browse name, when it differs from the label
    std::optional<std::string> parent;       // the next-to-last segment's name of the browse path
    std::optional<std::string> path;         // the browse path's text, for the tooltip
};
HitFace hit_face(const NodeSummary& browsed);

// Draws the given hits; a node that left the node index is skipped. `query` is marked in the labels.
void search_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const opc_core::NodeId> hits,
                 std::string_view query);

}  // namespace opc_ui::address_space
