#include <opc_ui/address_space/row_parts.hpp>

#include <opc_ui/address_space/node_menu.hpp>
#include <opc_ui/node_page/refs_rows.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>

#include <string>

namespace opc_ui::address_space {

namespace {

constexpr std::uint8_t object_class = 1;

}  // namespace

ViewKey node_view_key(std::string_view conn, const opc_core::NodeId& node) {
    return ViewKey(ViewKey::Node{std::string(conn), opc_core::nodeid::text::node_id_text(node)});
}

std::string_view node_icon(const NodeSummary* browsed) {
    if (!browsed) return tessel_ui::icons::box;
    if (browsed->node_class == object_class && browsed->type_name == "FolderType") return tessel_ui::icons::folder;
    return node_page::reference_class_glyph(browsed->node_class);
}

const NodeSummary* browsed_node(const live::ConnSnapshot& row, const opc_core::NodeId& node) {
    if (!row.node_index || row.node_index->nodes.empty()) return nullptr;
    const auto found = row.node_index->nodes.find(node);
    return found == row.node_index->nodes.end() ? nullptr : &found->second;
}

tessel_ui::chrome::tree::TreeRowResponse show_node_row(tessel_ui::Ui& ui, const RowContext& ctx,
                                                       const opc_core::NodeId& node, const NodeSummary* browsed,
                                                       tessel_ui::chrome::tree::TreeRow& row, std::uint32_t place) {
    const ViewKey page = node_view_key(ctx.row.id, node);
    row.selected = ctx.active && *ctx.active == page;
    std::string id = "space:" + page.as<ViewKey::Node>()->node;
    if (place > 1) id += "#" + std::to_string(place);
    row.id = id;
    const auto response = tessel_ui::chrome::tree::show(ui, row);
    tessel_ui::popup::context_menu(ui, response.row, tessel_ui::popup::frame(ui.colours()),
                                   [&](tessel_ui::Ui& menu) { node_menu(menu, ctx.row, node, browsed, ctx.actions); });
    return response;
}

}  // namespace opc_ui::address_space
