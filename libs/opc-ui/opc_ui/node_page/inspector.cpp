/*
 * Draws the attributes pane in a fixed order: the count row, the side panel, then the grid in the
 * rectangle the panel leaves over. The notation texts are worked out once per frame and shared
 * with the panel, which picks its body by whether the node came with both a value record and a
 * reading. Button presses only append actions to the queue, while a click on a grid row is written
 * straight to the view state and shows in the next frame.
 */
#include <opc_ui/node_page/inspector.hpp>

#include <opc_ui/node_page/header.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace opc_ui::node_page {
namespace {

namespace grid = tessel_ui::widgets::rich_grid;

constexpr tessel_ui::FontId inspector_grid_font = tessel_ui::FontId::monospace(12.5f);
constexpr tessel_ui::FontId inspector_cell_font = tessel_ui::FontId::proportional(12);

// Built on first use and kept for the rest of the run, so the returned reference stays valid. The
// order is tied to the column numbers in attribute_cell: a column moved here has to move there
// too.
const std::array<tessel_ui::widgets::GridColumn, 4>& attribute_columns() {
    static const std::array<tessel_ui::widgets::GridColumn, 4> columns{{
        {.title = "id", .unit = std::nullopt, .width = 44, .align_right = true},
        {.title = "attribute", .unit = std::nullopt, .width = 200},
        {.title = "value", .unit = std::nullopt, .width = 300, .flex = true},
        {.title = "type", .unit = std::nullopt, .width = 130},
    }};
    return columns;
}

void attribute_cell(tessel_ui::Ui& body, const grid::CellContext& cell, const nodes::AttrRow& row,
                    const NodeInspector& in) {
    const auto& c = body.colours();
    switch (cell.column) {
    case 0: grid::cell_text(cell, body.fonts(), fmt::format("{}", row.attribute), inspector_cell_font, c.text_muted); return;
    case 1: grid::cell_text(cell, body.fonts(), row.name, inspector_cell_font, c.text); return;
    case 2: {
        tessel_ui::TextJob job;
        // A linked node's id goes in front of the value's own parts, so both end up in one text
        // job for the cell.
        if (row.link)
            job.append(views::node_id_text(*in.conn, *row.link, in.notation), 0, tessel_ui::TextFormat::simple(inspector_grid_font, c.text));
        const tessel_ui::TextJob spans = spans_job(row.parts, c, inspector_grid_font);
        // Section offsets count from the start of spans.text, not from the link already in the
        // job. Each piece is therefore cut out and appended anew, keeping its format and leading
        // space.
        for (const tessel_ui::TextSection& s : spans.sections)
            job.append(std::string_view(spans.text).substr(s.begin, s.end - s.begin), s.leading_space, s.format);
        grid::cell_job(cell, body.fonts(), std::move(job));
        return;
    }
    default: grid::cell_text(cell, body.fonts(), row.type_text, inspector_cell_font, c.text_muted); return;
    }
}

void side_panel(tessel_ui::Ui& pane, std::vector<action::UiAction>& queue, const NodeInspector& in, operations::OperationState& ops,
                const views::NotationTexts& texts) {
    const tessel_ui::Id panel_id = tessel_ui::Id::global("node-inspector").with(in.conn->id);
    const nodes::NodeSummary& node = *in.node;
    const std::uint16_t ns = node.node_id.namespace_index;
    // Both pointers are required because attributes_body dereferences them unchecked. With either
    // one null, the title falls back to the node's class and the body to node_type_body.
    const bool has_value = in.value.record && in.value.reading;
    const std::string_view title = has_value ? std::string_view("Value") : nodes::class_name(node.node_class);
    const tessel_ui::widgets::inspector::Header header{title, node.name, texts.nsu};
    const auto out = tessel_ui::widgets::inspector::frame(
        pane, panel_id, header,
        [&](tessel_ui::Ui& body) {
            if (has_value)
                attributes_body(body, {ns, &texts, in.notation, &node, in.value.record, in.value.reading}, ops, *in.conn);
            else
                node_type_body(body, ns, texts, in.notation, node);
        },
        [&](tessel_ui::Ui& foot) { inspector_foot(foot, node); });
    if (out.copied) queue.emplace_back(action::CopyText{std::string(views::copy_label), texts.nsu});
}

}  // namespace

// The empty case is split off because rows - 1 would wrap around for an unsigned 0. With 5 rows, a
// selection of 7 becomes 4 and a selection of 2 stays 2.
std::size_t clamped_selection(std::size_t selected, std::size_t rows) {
    return rows == 0 ? 0 : std::min(selected, rows - 1);
}

void node_inspector(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const NodeInspector& in, operations::OperationState& ops,
                    NodeViewState& state) {
    const nodes::NodeSummary& node = *in.node;
    // Set through the pointer in CountAction while count_header runs, so it has a meaning only
    // after that call.
    bool read_again = false;
    count_header(ui, node.rows.size(), "attributes", read_subtitle(node.attribute_count, node.read_ms),
                 CountAction{"Read again", &read_again});
    if (read_again) queue.emplace_back(action::ReadNodeDetails{true, in.conn->id, in.node_text});
    // The rows may have become fewer since the index was stored, so it is pulled back into range
    // before the grid receives it.
    state.selected_attribute = clamped_selection(state.selected_attribute, node.rows.size());

    const views::NotationTexts texts = views::notation_texts(*in.conn, node.node_id);
    const tessel_ui::Rect rest = tessel_ui::widgets::inspector::panel(
        ui, tessel_ui::Id::global("node-inspector").with(in.conn->id),
        [&](tessel_ui::Ui& pane) { side_panel(pane, queue, in, ops, texts); });
    // Keyed by connection, not by node, so all nodes of one connection use the same grid id.
    const tessel_ui::Id grid_id = tessel_ui::Id::global("attrs-grid").with(in.conn->id);
    tessel_ui::widgets::GridOutput out;
    ui.child(rest, [&](tessel_ui::Ui& area) {
        out = grid::show(area, grid_id, grid_id.with("scroll"), attribute_columns(), node.rows.size(), state.selected_attribute,
                         std::nullopt, nullptr, [&](tessel_ui::Ui& body, const grid::CellContext& cell) {
                             attribute_cell(body, cell, node.rows[cell.row], in);
                         });
    });
    // The bound keeps an index outside the current rows from being stored as the selection.
    if (out.clicked && *out.clicked < node.rows.size()) state.selected_attribute = *out.clicked;
}

}  // namespace opc_ui::node_page
