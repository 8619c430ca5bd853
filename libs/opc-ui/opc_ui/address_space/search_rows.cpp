/*
 * Draws search hits as flat rows that open the node's page on a click. `search_rows` looks each
 * hit up in the node index, has `hit_face` derive its secondary texts, and leaves id, selection
 * and menu to `show_node_row`. Clicks go into the context's action list.
 */
#include <opc_ui/address_space/search_rows.hpp>

#include <opc_ui/address_space/flatten.hpp>

#include <tessel_ui/chrome/tooltip.hpp>

namespace opc_ui::address_space {

namespace tree = tessel_ui::chrome::tree;

HitFace hit_face(const NodeSummary& browsed) {
    HitFace face;
    if (!browsed.browse_name.empty() && browsed.browse_name != browsed.label) face.alternative = browsed.browse_name;
    if (browsed.path) {
        const std::vector<items::PathStep>& path = *browsed.path;
        // The last step is the node itself, so the one before it is the parent: in Objects, Plant,
        // Pump it is "Plant".
        if (path.size() >= 2 && path[path.size() - 2].name) face.parent = *path[path.size() - 2].name;
        face.path = browse_path_text(path);
    }
    return face;
}

void search_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const opc_core::NodeId> hits,
                 std::string_view query) {
    for (const opc_core::NodeId& node : hits) {
        const NodeSummary* browsed = browsed_node(ctx.row, node);
        if (!browsed) continue;
        const HitFace face = hit_face(*browsed);
        // Lives beside `row` because `row.parts` keeps a span to it until the row is drawn.
        tree::TreePart parent_part{tree::PartKind::Muted, {}, face.parent ? std::string_view(*face.parent) : "", {}};
        tree::TreeRow row;
        row.icon = node_icon(browsed);
        row.label = browsed->label;
        if (face.alternative) row.hint = *face.alternative;
        if (face.parent) row.parts = std::span(&parent_part, 1);
        row.query = query;
        const auto response = show_node_row(ui, ctx, node, browsed, row);
        if (face.path) tessel_ui::chrome::tooltip(response.row, *face.path, tessel_ui::chrome::TooltipPlacement::right());
        if (response.row.clicked_or_activated()) ctx.actions.push_back(action::OpenView{node_view_key(ctx.row.id, node)});
    }
}

}  // namespace opc_ui::address_space
