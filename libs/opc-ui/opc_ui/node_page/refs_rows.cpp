/*
 * Works out, without drawing, what one Browse answer row shows, which row stays selected and what
 * a click opens. The icon and the class name are both looked up from the number class_number
 * gives, so they cannot disagree about the class.
 */
#include <opc_ui/node_page/refs_rows.hpp>

#include <opc_ui/nodes/node_class.hpp>
#include <opc_ui/views/node_id_text.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui::node_page {

std::string_view reference_class_glyph(std::uint8_t node_class) {
    namespace icons = tessel_ui::icons;
    if (node_class == nodes::class_variable) return icons::tag;
    if (node_class == nodes::class_method) return icons::function_square;
    // Both ends are included, which needs the type classes to be numbered consecutively; a class
    // that no test matches gets the box.
    if (node_class >= nodes::class_object_type && node_class <= nodes::class_reference_type) return icons::layers_3;
    if (node_class == nodes::class_data_type) return icons::curly_braces;
    if (node_class == nodes::class_view) return icons::eye;
    return icons::box;
}

ReferenceCells reference_row(const live::ConnSnapshot& conn, const ReferenceRow& row, proto::Notation notation) {
    return ReferenceCells{
        .reference = row.reference_type,
        .direction = row.is_forward ? "forward" : "inverse",
        .class_glyph = reference_class_glyph(nodes::class_number(row.node_class)),
        .target = "      " + row.display_name.text.value_or(""),
        .node = views::node_id_text(conn, row.node, notation),
        .node_class = nodes::class_name(nodes::class_number(row.node_class)),
    };
}

std::size_t clamp_reference_selection(std::size_t selected, std::size_t count) {
    // Selection 5 in a list of 3 gives 2. An empty list gives 0 before count - 1 could wrap.
    return count == 0 ? 0 : std::min(selected, count - 1);
}

std::optional<UiAction> open_reference_target(const live::ConnSnapshot& conn, std::span<const ReferenceRow> rows,
                                              std::size_t clicked) {
    // The index is checked against the rows passed in, so a stale click opens nothing.
    if (clicked >= rows.size()) return std::nullopt;
    const std::string node = views::node_id_text(conn, rows[clicked].node, proto::Notation::Index);
    return UiAction{action::OpenView{ViewKey{ViewKey::Node{conn.id, node}}}};
}

}  // namespace opc_ui::node_page
