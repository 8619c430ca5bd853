/*
 * Draws the side panel for one item and turns its row into the record and the reading that the
 * shared value views take. item_inspector prepares the texts and the record first, then gives the
 * panel frame a header, a callback for the body and one for the footer. The row is only read; what
 * the user asked for comes back as two flags, and the operations state is handed on to the write
 * editor alone.
 */
#include <opc_ui/items/items_tab.hpp>

#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/views/node_identity.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>

namespace opc_ui::items {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

constexpr FontId foot_font = FontId::proportional(11);

// The text is laid out in an area that reaches down to the body's bottom, since its height is
// known only afterwards. The body then advances by the height really used: a paragraph 40 high
// takes 10 + 40 + 8 = 58.
void description(Ui& body, std::string_view text) {
    const tessel_ui::Rect area{{body.max_rect().min.x + 12, body.cursor().y + 10}, {body.max_rect().max.x - 12, body.max_rect().max.y}};
    float height = 0;
    body.child(area, [&](Ui& inset) {
        widgets::paragraph(inset, text, FontId::proportional(13), inset.colours().text);
        height = inset.min_rect().height();
    });
    body.advance({body.max_rect().width(), 10 + height + 8});
}

bool open_node_row(Ui& body) {
    bool clicked = false;
    body.horizontal([&](Ui& row) {
        row.add_space(12);
        widgets::ButtonSpec spec;
        spec.icon = tessel_ui::icons::arrow_up_right;
        spec.label = "Open node";
        clicked = widgets::button(row, spec).clicked_or_activated();
    });
    return clicked;
}

// Both texts are laid out before anything is placed, because the gap that pushes the type to the
// right edge depends on the type's width. In a narrow panel the gap stops at 0 instead of turning
// negative.
void foot(Ui& ui, std::string_view hint, std::string_view type) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({12, 0});
        const auto& c = row.colours();
        const auto left = row.fonts().layout(TextJob::simple(hint, foot_font, c.text_muted));
        const auto right = row.fonts().layout(TextJob::simple(type, foot_font, c.text_muted));
        tessel_ui::Response r = row.allocate(left->size, tessel_ui::Sense::Hover, "item-inspector-hint");
        if (r.visible) row.painter().galley(r.rect.min, *left, c.text_muted);
        row.add_space(std::max(0.0f, row.available_width() - right->size.x - 1));
        r = row.allocate(right->size, tessel_ui::Sense::Hover, "item-inspector-type");
        if (r.visible) row.painter().galley(r.rect.min, *right, c.text_muted);
    });
}

}  // namespace

views::ValueRecord item_value_record(const ItemRow& row) {
    views::ValueRecord record;
    record.node = row.node;
    record.value = row.value;
    record.display_text = row.value_text;
    record.unit = row.units;
    for (const PathStep& step : row.path) record.browse_path.push_back({step.namespace_index, step.name});
    record.display_name = row.name;
    // The item's handle tells its widgets apart from those of another item, even one that monitors
    // the same node.
    record.widget_number = row.handle.value;
    return record;
}

views::ValueReading item_value_reading(const ItemRow& row) {
    views::ValueReading reading;
    reading.annotation = row.value_label;
    reading.status = row.status;
    reading.source_ms = row.time_ms;
    reading.server_ms = row.server_time_ms;
    return reading;
}

// Only a `writable` of exactly 1 counts. The double click in the grid tests the same two
// conditions, so change both together or the hint will promise something the grid does not do.
std::string_view write_hint(const ItemRow& row, const live::ConnSnapshot& conn) {
    return row.writable == 1 && conn.guard != live::Guard::ReadOnly ? "Double-click the value to write" : "Read only";
}

ItemInspectorOutput item_inspector(Ui& pane, tessel_ui::Id panel_id, const ItemInspectorInput& in, operations::OperationState& ops) {
    const ItemRow& row = *in.row;
    const views::NotationTexts texts = views::notation_texts(*in.conn, row.node);
    const views::ValueRecord record = item_value_record(row);
    const std::string type = views::value_type_text(row.value);
    ItemInspectorOutput out;
    const std::string subtitle = row.owner.value_or(std::string());
    const widgets::inspector::Header header{row.name, subtitle, texts.nsu};
    const auto frame = widgets::inspector::frame(
        pane, panel_id, header,
        [&](Ui& body) {
            // The callback captures locals by reference and sets `out.open_node` while the frame
            // runs, so `out` is complete only after the frame call has returned.
            body.add_space(4);
            if (!row.description.empty()) description(body, row.description);
            out.open_node = open_node_row(body);
            views::node_identity(body, row.node.namespace_index, texts, in.notation);
            views::data_value_view(body, record, item_value_reading(row));
            value_entry::write_editor(body, ops, *in.conn, record);
            body.add_space(16);
        },
        [&](Ui& footer) { foot(footer, write_hint(row, *in.conn), type); });
    out.copied = frame.copied;
    return out;
}

}  // namespace opc_ui::items
