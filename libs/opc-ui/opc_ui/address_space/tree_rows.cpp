/*
 * Draws lines of the flattened address-space tree and turns clicks on them into actions. For each
 * line the node's cached facts and its place in the expanded set give a face, and the face decides
 * both what is drawn and what a click means. The expanded set is only read here: a toggle is
 * queued as an action, so the tree changes in a later pass.
 */
#include <opc_ui/address_space/tree_rows.hpp>

#include <tessel_ui/icons.hpp>

namespace opc_ui::address_space {

namespace {

namespace tree = tessel_ui::chrome::tree;

constexpr std::uint8_t variable_class = 2;
constexpr std::uint8_t method_class = 3;

// A children_known of 0 means the children are not known yet, so the node stays expandable; once
// they are known, an empty list makes it a leaf.
bool can_expand(const NodeSummary& node, bool show_properties) {
    if (node.node_class == method_class) return false;
    if (node.node_class == variable_class && !show_properties) return false;
    return node.children_known == 0 || !node.children.empty();
}

}  // namespace

TreeFace tree_face(const opc_core::NodeId& node, const NodeSummary* browsed, bool expanded, bool show_properties) {
    const tree::Expander open = expanded ? tree::Expander::Expanded : tree::Expander::Collapsed;
    // A node without cached facts still gets an expander, never a leaf, so a click on it toggles
    // it and does not open a page.
    if (!browsed) return {tessel_ui::icons::box, node == objects_folder() ? "Objects" : "...", {}, {}, open};
    TreeFace face{node_icon(browsed), browsed->label, {}, {}, tree::Expander::Leaf};
    if (!browsed->browse_name.empty() && browsed->browse_name != browsed->label) face.alternative = browsed->browse_name;
    if (expanded && browsed->children_known == 0) face.note = "loading";
    else if (browsed->type_name && browsed->node_class != variable_class) face.note = *browsed->type_name;
    if (can_expand(*browsed, show_properties)) face.expander = open;
    return face;
}

void tree_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const TreeRow> rows) {
    for (const TreeRow& line : rows) {
        const opc_core::NodeId& node = *line.node;
        const NodeSummary* browsed = browsed_node(ctx.row, node);
        const bool expanded = ctx.expanded.contains(std::pair(ctx.row.id, node));
        const TreeFace face = tree_face(node, browsed, expanded, ctx.show_properties);
        // The row's parts are a span over this local, whose text views face.note, so both must
        // live until show_node_row has returned.
        tree::TreePart note_part{tree::PartKind::Muted, {}, face.note ? std::string_view(*face.note) : "", {}};
        tree::TreeRow row;
        row.icon = face.icon;
        row.label = face.label;
        if (face.alternative) row.hint = *face.alternative;
        if (face.note) row.parts = std::span(&note_part, 1);
        row.depth = line.depth;
        row.expander = face.expander;
        const auto response = show_node_row(ui, ctx, node, browsed, row, line.place);
        if (!response.row.clicked_or_activated()) continue;
        if (face.expander != tree::Expander::Leaf) ctx.actions.push_back(action::ToggleBrowseNode{node, ctx.row.id});
        else ctx.actions.push_back(action::OpenView{node_view_key(ctx.row.id, node)});
    }
}

}  // namespace opc_ui::address_space
