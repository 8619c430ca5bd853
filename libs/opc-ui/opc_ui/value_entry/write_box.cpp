// The write box of an editable node: the value row (with the IndexRange for an array), the encoded
// value or the error, the EURange warning and the action row; and the field a value is typed in,
// which a method's inputs use too.
#include <opc_ui/value_entry/write_editor.hpp>

#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/views/data_value_view.hpp>
#include <opc_ui/views/frames.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::value_entry {
namespace {

using tessel_ui::FontId;
using tessel_ui::Ui;

constexpr views::Insets box_insets{12, 12, 4, 10};
constexpr float row_gap = 6;
constexpr float write_box_field_height = 28;
constexpr float range_field_width = 64;
constexpr float least_field_width = 60;
constexpr float label_room = 16;
constexpr float write_box_label_size = 12;
constexpr float line_size = 12;
constexpr float note_size = 11;
constexpr std::size_t bytes_shown = 24;

// The texts of this frame and what they would write.
struct BoxTexts {
    std::string value;
    std::string range;
};

// Gathers all that decides a write into one call. `write_box` calls it twice in a frame, before
// and after the texts are edited, so both results come from the same rules.
value_entry::PreparedWrite prepared_of(const value_entry::Editable& editable, const BoxTexts& texts, const WriteMeta& meta,
                                  const views::ValueRecord& record) {
    return value_entry::prepare_write({editable.kind, editable.array, texts.value, texts.range, meta.eu_range, record.unit});
}

// Tells whose error it is by the start of its text, as there is no separate flag. An error that
// begins with "IndexRange" marks the range field and any other marks the value field, so rewording
// that prefix in the messages moves the red stroke to the wrong field.
bool range_error(const value_entry::PreparedWrite& p) { return p.error && p.error->starts_with("IndexRange"); }

// Lays the text out first, since the space to allocate is the laid-out size. The space is taken
// even when it is scrolled out of view, and just the painting is skipped, so the rows below do not
// move.
tessel_ui::Response label(Ui& ui, std::string_view text, float size, tessel_ui::Colour colour) {
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, FontId::proportional(size), colour));
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover);
    if (r.visible) ui.painter().galley(r.rect.min, *galley, colour);
    return r;
}

// An icon in its box and a text after it, both in `colour`.
void icon_line(Ui& ui, std::string_view icon, ImVec2 box, float gap, std::string_view text, tessel_ui::Colour colour,
               std::string_view id) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({gap, 0});
        const tessel_ui::Response cell = row.allocate(box, tessel_ui::Sense::Hover);
        // The box width is also the glyph size, and the glyph is centred: a box of 12 x 16 gives a
        // 12 px icon in the middle of a 16 px tall cell.
        if (cell.visible) row.painter().glyph(cell.rect.centre(), box.x, icon, colour);
        // The text wraps in what the icon and the gap have left of the row. The lower bound keeps
        // a very narrow row from passing a negative width.
        const auto galley = row.fonts().layout(tessel_ui::TextJob::simple(
            text, FontId::proportional(line_size), colour, std::max(0.0f, row.available_width())));
        const tessel_ui::Response r = row.allocate(galley->size, tessel_ui::Sense::Hover, id);
        if (r.visible) row.painter().galley(r.rect.min, *galley, colour);
    });
}

// What the row reports for submitting: the focus of the value field alone, and whether Enter went
// down anywhere in the context this frame. Neither is enough by itself; `write_box` joins them.
struct ValueRow {
    bool focused = false;
    bool enter = false;
};

// Edits `texts` in place. `prepared` was made from the texts as they stood before this frame's
// edit, so the red strokes drawn here follow a keystroke one frame later, while the lines under
// the row already use the new text.
ValueRow value_row(Ui& ui, const live::ConnSnapshot& conn, const views::ValueRecord& record, const value_entry::Editable& editable,
                   BoxTexts& texts, const value_entry::PreparedWrite& prepared, bool take_focus) {
    ValueRow out;
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({row_gap, 0});
        if (editable.array) {
            label(row, "IndexRange", write_box_label_size, c.text_muted);
            value_entry::value_field(row, widget_id("write-range", conn.id, record.node), texts.range,
                                     {.invalid = range_error(prepared)}, range_field_width, write_box_field_height);
        }
        // Without an engineering unit the name of the value's type stands in its place, so the
        // user still sees what is expected.
        const std::string unit = record.unit.empty() ? std::string(value_entry::kind_name(editable.kind)) : record.unit;
        // Measured ahead of the field although it is drawn after it, because the field takes
        // whatever width the unit leaves.
        const float unit_width =
            row.fonts().layout(tessel_ui::TextJob::simple(unit, FontId::proportional(write_box_label_size), c.text_muted))->size.x;
        // With 400 px left and a unit 40 px wide the field gets 400 - 40 - 16 = 344. With 100 px
        // left the sum gives 44, so the least width of 60 is used and the row runs wider than its
        // space.
        const float width = std::max(least_field_width, row.available_width() - unit_width - label_room);
        const tessel_ui::Response field = value_entry::value_field(
            row, widget_id("write-box", conn.id, record.node), texts.value,
            {.invalid = prepared.error && !range_error(prepared), .take_focus = take_focus}, width, write_box_field_height);
        // The range field's focus is not reported, so Enter typed there does not count as Enter in
        // the value.
        out.focused = field.has_focus;
        label(row, unit, write_box_label_size, c.text_muted);
    });
    out.enter = tessel_ui::went_down(ui.ctx().keys(), tessel_ui::Key::Enter) ||
                tessel_ui::went_down(ui.ctx().keys(), tessel_ui::Key::KeypadEnter);
    return out;
}

// An error takes the place of the encoded bytes, since a failed preparation has none worth
// showing. The warning is separate from both and follows whichever was drawn. `range` must come in
// trimmed, or a field holding nothing but blanks would announce a range.
void result_lines(Ui& ui, const value_entry::PreparedWrite& prepared, const value_entry::Editable& editable, std::string_view range) {
    const tessel_ui::theme::Colours& c = ui.colours();
    namespace icons = tessel_ui::icons;
    if (prepared.error) {
        icon_line(ui, icons::alert_circle, {12, 12}, 5, *prepared.error, c.bad, "write-error");
    } else {
        const auto galley = ui.fonts().layout(views::variant_bytes_line(prepared.bytes, prepared.type_label, c, bytes_shown));
        const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover, "write-bytes");
        if (r.visible) ui.painter().galley(r.rect.min, *galley, c.text);
        if (editable.array && !range.empty())
            label(ui, fmt::format("Writes IndexRange \"{}\" only", range), line_size, c.text_secondary);
    }
    if (prepared.warning) icon_line(ui, icons::alert_triangle, {12, 16}, 5, *prepared.warning, c.warn, "write-warning");
}

// Returns whether the button was used in this frame; the write itself is left to `write_box`. The
// button is disabled while the texts do not prepare or while no write slot is free, and a live
// plant gives it the danger look.
bool action_row(Ui& ui, const operations::OperationState& ops, const live::ConnSnapshot& conn, const value_entry::PreparedWrite& prepared) {
    bool clicked = false;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({row_gap, 0});
        label(row, "Value only: no StatusCode, no timestamps", note_size, row.colours().text_muted);
        const auto kind = conn.guard == live::Guard::LivePlant ? tessel_ui::widgets::ButtonKind::Danger
                                                               : tessel_ui::widgets::ButtonKind::Primary;
        const tessel_ui::Response button = tessel_ui::widgets::button(
            row, {.icon = tessel_ui::icons::send, .label = "Write\u2026", .kind = kind,
                  .enabled = !prepared.error && write_slot_free(ops)});
        row.ctx().record("write-button", button);
        clicked = button.clicked_or_activated();
    });
    return clicked;
}

// The requests of other views for this node, each taken once.
bool take_requests(operations::OperationState& ops, const operations::NodeKey& key, operations::WriteEditorState& state) {
    if (ops.write_prefill_request && ops.write_prefill_request->key == key) {
        // The request is dropped once its text is taken; if it stayed, it would overwrite the
        // user's typing in every frame.
        state.value_text = std::move(ops.write_prefill_request->text);
        ops.write_prefill_request.reset();
    }
    // An absent request compares unequal to any key, so this line covers both no request and one
    // for another node.
    if (ops.write_focus_request != key) return false;
    ops.write_focus_request.reset();
    return true;
}

}  // namespace

// Runs one frame of the box: take pending requests, edit copies of the stored texts, prepare the
// write from the result, draw what it would send, then store the texts and submit if asked.
void write_box(Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record,
               const WriteMeta& meta, const value_entry::Editable& editable) {
    tessel_ui::widgets::section_header(ui, "Write", editable.array ? "array \u00b7 IndexRange" : "WriteValue \u00b7 AttributeId 13",
                                       false);
    const operations::NodeKey key{conn.id, record.node};
    operations::WriteEditorState& state = editor_state(ops, key, record.value);
    // Has to come before the texts are copied below; otherwise a prefilled value would be missed
    // in this frame and then overwritten when the old copy is stored back.
    const bool take_focus = take_requests(ops, key, state);
    // Working copies, which the fields edit and which go back into the state after the layout.
    BoxTexts texts{state.value_text, state.index_range_text};
    // This first result serves the red strokes of the row alone.
    value_entry::PreparedWrite prepared = prepared_of(editable, texts, meta, record);

    bool submit = false;
    views::inset(ui, box_insets, [&](Ui& box) {
        box.set_spacing({0, row_gap});
        const ValueRow row = value_row(box, conn, record, editable, texts, prepared, take_focus);
        // Prepared again now that the fields may have changed the texts, so that the bytes shown,
        // the button and the submitted write all belong to the text on screen.
        prepared = prepared_of(editable, texts, meta, record);
        result_lines(box, prepared, editable, hvx_core::unicode::trim(texts.range));
        const bool clicked = action_row(box, ops, conn, prepared);
        // ImGui lets go of a single-line field when Enter is pressed in it: the field counts as
        // being edited when it was in the last frame.
        submit = clicked || (row.enter && (row.focused || state.value_focused));
        // Must follow the line above. Say the field had focus in the last frame and Enter now
        // takes it: `row.focused` is false but the stored flag is true, so the write is submitted;
        // then false is stored, and another Enter in the next frame does nothing.
        state.value_focused = row.focused;
    });
    // Stored whether or not a write is submitted, so half-typed text is still there in the next
    // frame.
    state.value_text = texts.value;
    state.index_range_text = texts.range;
    // `prepared` was made from this same text, so the two agree.
    if (submit) submit_write(ops, conn, record, prepared, texts.value);
}

namespace {

using tessel_ui::Colour;
using tessel_ui::Rect;

constexpr float text_size = 12.5f;
constexpr float inset_x = 8;
constexpr float inset_y = 1;
constexpr float halo_grow = 2;
constexpr float halo_rounding = 8;
constexpr float halo_share = 0.28f;
constexpr float field_rounding = 6;

// Called when the slot closes, with the focus the edit has just reported. The halo goes first, so
// the opaque part of the field covers its middle and just a rim is left visible.
void paint_background(const tessel_ui::Ui& ui, const Rect& rect, const ValueFieldLook& look, bool focused) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const Colour stroke = look.invalid ? c.bad : focused ? c.accent : c.field_border;
    const tessel_ui::Painter p = ui.painter();
    if (focused) {
        // Grows by 2 px on every side: a field of 100 x 28 gets a halo of 104 x 32, which lies
        // outside the allocated area.
        const Rect halo({rect.min.x - halo_grow, rect.min.y - halo_grow}, {rect.max.x + halo_grow, rect.max.y + halo_grow});
        p.rect_filled(halo, tessel_ui::Rounding(halo_rounding), (look.invalid ? c.bad : c.accent).multiply(halo_share));
    }
    const Colour fill = look.enabled ? c.field : tessel_ui::chrome::mix(c.field, c.surface, 0.5f);
    p.rect(rect, tessel_ui::Rounding(field_rounding), fill, tessel_ui::Stroke{1, stroke});
}

}  // namespace

// Used for both the value and the range of the box. The caller's string is edited directly, so
// after the call it already holds this frame's typing.
tessel_ui::Response value_field(tessel_ui::Ui& ui, std::string_view id, std::string& text, const ValueFieldLook& look,
                                float width, float height) {
    const float w = std::isfinite(width) ? width : ui.available_width();
    const tessel_ui::Response area = ui.allocate({w, height}, tessel_ui::Sense::Hover);
    // At a height of 28 the text gets 26 px, and a width of 64 leaves it 48.
    const Rect inner({area.rect.min.x + inset_x, area.rect.min.y + inset_y}, {area.rect.max.x - inset_x, area.rect.max.y - inset_y});
    const tessel_ui::FontId font = tessel_ui::FontId::monospace(text_size);
    // Holds a place in the paint order ahead of the text. Painting the background after the text
    // without it would hide what was typed.
    tessel_ui::widgets::ShapeSlot slot(ui);
    tessel_ui::Response edit = area;
    if (look.enabled) {
        tessel_ui::widgets::detail::EditStyle style{font, ui.colours().text, ui.colours().text_muted};
        style.take_focus = look.take_focus;
        edit = tessel_ui::widgets::detail::edit_text(ui, ui.make_id(id), inner, text, "", style);
    } else if (area.visible) {
        // A disabled field is only a picture of its text: nothing can focus or edit it.
        const tessel_ui::GalleyRef galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, font, ui.colours().text_muted));
        ui.painter().with_clip(inner).galley({inner.min.x, inner.centre().y - galley->size.y / 2}, *galley, ui.colours().text_muted);
    }
    // The focus is tested together with `enabled`, so a disabled field gets no halo whatever the
    // area's response says.
    slot.close([&] { paint_background(ui, area.rect, look, look.enabled && edit.has_focus); });
    // The field is the whole allocated area, frame included, not only the text inside it.
    edit.rect = area.rect;
    // Comes last, so that what is recorded carries the full rectangle.
    ui.ctx().record(id, edit);
    return edit;
}

}  // namespace opc_ui::value_entry
