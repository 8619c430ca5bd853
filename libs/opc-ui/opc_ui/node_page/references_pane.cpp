/*
 * Draws the answer of a node's Browse as a grid and turns a click on a row into a queued OpenView
 * action. references_pane picks one of three faces from the variant it is handed: a waiting text,
 * the error's text, or the list. For the list, the selection kept in NodeViewState is first fitted
 * to the rows, then the grid asks back for its cells one by one, and the click it reports is
 * handled last. The selection and the action queue are what a frame changes here; the browsed rows
 * are only read.
 */
#include <opc_ui/node_page/references_pane.hpp>

#include <opc_ui/node_page/header.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace opc_ui::node_page {
namespace {

namespace grid = tessel_ui::widgets::rich_grid;

constexpr tessel_ui::FontId references_grid_font = tessel_ui::FontId::monospace(12.5f);
constexpr tessel_ui::FontId references_cell_font = tessel_ui::FontId::proportional(12);

// The order matches the column numbers that reference_cell switches on, so moving a column here
// means moving its case there. The array is static, so the reference returned stays valid from
// frame to frame.
const std::array<tessel_ui::widgets::GridColumn, 5>& reference_columns() {
    static const std::array<tessel_ui::widgets::GridColumn, 5> columns{{
        {.title = "reference", .unit = std::nullopt, .width = 190},
        {.title = "direction", .unit = std::nullopt, .width = 90},
        {.title = "target", .unit = std::nullopt, .width = 260},
        {.title = "node", .unit = std::nullopt, .width = 300, .flex = true},
        {.title = "class", .unit = std::nullopt, .width = 110},
    }};
    return columns;
}

void reference_cell(tessel_ui::Ui& body, const grid::CellContext& cell, const ReferenceCells& row) {
    const auto& c = body.colours();
    switch (cell.column) {
    case 0: grid::cell_text(cell, body.fonts(), row.reference, references_grid_font, c.text); return;
    case 1: grid::cell_text(cell, body.fonts(), row.direction, references_cell_font, c.text_muted); return;
    case 2:
        // The target's text starts with blanks that leave the icon its room.
        cell.painter.glyph({cell.rect.min.x + 17, cell.rect.centre().y}, 12, row.class_glyph, c.text_secondary);
        grid::cell_text(cell, body.fonts(), row.target, references_cell_font, c.text);
        return;
    case 3: grid::cell_text(cell, body.fonts(), row.node, references_grid_font, c.text_muted); return;
    default: grid::cell_text(cell, body.fonts(), row.node_class, references_cell_font, c.text_muted); return;
    }
}

void reference_list(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const live::ConnSnapshot& conn,
                    const nodes::ReferencesList& list, const opc_core::NodeId& node, proto::Notation notation,
                    NodeViewState& state) {
    const auto& rows = list.rows;
    count_header(ui, rows.size(), "references", "Browse \u00b7 BrowseDirection Both \u00b7 ResultMask 63", std::nullopt);
    // The rows may be fewer than when the selection was made: with row 7 selected and 3 rows now,
    // row 2 is selected.
    state.selected_reference = clamp_reference_selection(state.selected_reference, rows.size());
    // The id is built from the index form of the NodeId, not from the notation shown, so switching
    // the notation keeps the same grid id and whatever the ui remembers under it.
    const tessel_ui::Id grid_id =
        tessel_ui::Id::global("refs-grid").with(conn.id).with(views::node_id_text(conn, node, proto::Notation::Index));
    const auto out = grid::show(ui, grid_id, grid_id.with("scroll"), reference_columns(), rows.size(),
                                state.selected_reference, std::nullopt, nullptr,
                                [&](tessel_ui::Ui& body, const grid::CellContext& cell) {
                                    reference_cell(body, cell, reference_row(conn, rows[cell.row], notation));
                                });
    // The click is handled after the grid has been drawn, so the frame of the click still shows
    // the old selection. The selection moves even when no action results.
    if (!out.clicked) return;
    state.selected_reference = *out.clicked;
    if (auto open = open_reference_target(conn, rows, *out.clicked)) queue.push_back(std::move(*open));
}

}  // namespace

std::string_view reference_class_glyph(nodes::EngineClass node_class) {
    namespace icons = tessel_ui::icons;
    using nodes::EngineClass;
    if (node_class == EngineClass::Variable) return icons::tag;
    if (node_class == EngineClass::Method) return icons::function_square;
    // The range test relies on ObjectType, VariableType and ReferenceType being neighbours in the
    // enum; the three share one icon. Object and Unspecified match no test and end at the box.
    if (node_class >= EngineClass::ObjectType && node_class <= EngineClass::ReferenceType) return icons::layers_3;
    if (node_class == EngineClass::DataType) return icons::curly_braces;
    if (node_class == EngineClass::View) return icons::eye;
    return icons::box;
}

// The glyph, direction and class name are views, so they must point at text that outlives the row,
// such as literals and icon constants. A display name without text leaves the target as its
// leading blanks alone.
ReferenceCells reference_row(const live::ConnSnapshot& conn, const ReferenceRow& row, proto::Notation notation) {
    return ReferenceCells{
        .reference = row.reference_type,
        .direction = row.is_forward ? "forward" : "inverse",
        .class_glyph = reference_class_glyph(row.node_class),
        .target = "      " + row.display_name.text.value_or(""),
        .node = views::node_id_text(conn, row.node, notation),
        .node_class = nodes::class_name(row.node_class),
    };
}

std::size_t clamp_reference_selection(std::size_t selected, std::size_t count) {
    // The empty list is tested first because count is unsigned: 0 - 1 would wrap to the largest
    // value and let any selection through.
    return count == 0 ? 0 : std::min(selected, count - 1);
}

std::optional<action::UiAction> open_reference_target(const live::ConnSnapshot& conn, std::span<const ReferenceRow> rows,
                                              std::size_t clicked) {
    if (clicked >= rows.size()) return std::nullopt;
    const std::string node = views::node_id_text(conn, rows[clicked].node, proto::Notation::Index);
    return action::UiAction{action::OpenView{state::ViewKey{state::ViewKey::Node{conn.id, node}}}};
}

void references_pane(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const live::ConnSnapshot& conn,
                     const nodes::ReferencesState& references, const opc_core::NodeId& node, proto::Notation notation,
                     NodeViewState& state) {
    if (std::holds_alternative<nodes::ReferencesNotYet>(references)) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::refresh_cw, "Browsing the references", "");
    } else if (const auto* failed = std::get_if<nodes::ReferencesFailed>(&references)) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::x_circle, failed->text, "The references could not be browsed.");
    } else {
        // std::get throws if the variant holds something else, so a further alternative of
        // ReferencesState needs its own branch before this one.
        reference_list(ui, queue, conn, std::get<nodes::ReferencesList>(references), node, notation, state);
    }
}

}  // namespace opc_ui::node_page
