/*
 * Shows the dialog that sums up a prepared write and asks whether to send it. Each frame
 * `write_dialog_step` lifts the dialog's state out of the operations, `show_write_dialog` draws it
 * and reads the buttons, and the state goes back if the dialog stays open. Confirming sends
 * nothing here: it moves the phase from Editing to Requested and notes the consent. A live plant
 * also needs the node's name typed back, by the button or by Enter. While the write is requested
 * or sent, the dialog cannot be closed.
 */
#include <opc_ui/value_entry/write_dialog.hpp>

#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace opc_ui::value_entry {

namespace ui = dialogs::ui;

namespace {

using operations::WritePhase;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float write_dialog_width = 520;
constexpr float write_text_size = 12;
constexpr float value_only_note_size = 11;
constexpr float write_label_room = 90;  // the label cell and its gap
constexpr float write_least_value_width = 60;
constexpr std::size_t variant_bytes_shown = 24;

TextFormat mono(tessel_ui::Colour colour) { return TextFormat::simple(FontId::monospace(write_text_size), colour); }
TextFormat plain(tessel_ui::Colour colour) { return TextFormat::simple(FontId::proportional(write_text_size), colour); }

// The width left beside the label: 488 px available gives 398, and 100 px gives the minimum of 60
// instead of 10. The rows use it as their wrap width.
float value_width(const Ui& ui) { return std::max(ui.available_width() - write_label_room, write_least_value_width); }

// The second line shows the id with its namespace URI, left out when it is empty or would repeat
// the first.
TextJob node_id_job(const operations::WriteDialogState& d, const tessel_ui::theme::Colours& c, float width) {
    TextJob job;
    job.wrap.max_width = width;
    job.append(d.node_id_text, 0, mono(c.text));
    if (!d.node_id_uri_text.empty() && d.node_id_uri_text != d.node_id_text)
        job.append("\n" + d.node_id_uri_text, 0, mono(c.text_muted));
    return job;
}

// Takes the new value from `new_value_text`, so blanks that are not part of the value are not
// shown as if they were.
TextJob value_job(const operations::WriteDialogState& d, const tessel_ui::theme::Colours& c, float width) {
    TextJob job;
    job.wrap.max_width = width;
    job.append(d.current_value_text, 0, mono(c.text_secondary));
    job.append(" \u2192 ", 0, plain(c.text_muted));
    job.append(new_value_text(d), 0, TextFormat::simple(FontId{write_text_size, FontFamily::MonoMedium}, c.code_function));
    if (!d.unit.empty()) job.append(" " + d.unit, 0, plain(c.text_secondary));
    return job;
}

TextJob write_value_job(const operations::WriteDialogState& d, const tessel_ui::theme::Colours& c, float width) {
    TextJob job;
    job.wrap.max_width = width;
    job.append(write_value_text(d.index_range), 0, mono(c.text));
    // Follows on directly because `write_value_text` ends in a space; without that space the two
    // runs would touch.
    job.append("value only", 0, TextFormat::simple(FontId::proportional(value_only_note_size), c.text_muted));
    return job;
}

// Read back off is the connection's choice; the row must not promise a read that never comes.
std::string_view then_text(const operations::WriteDialogState& d) {
    return d.read_back ? "Read Value back with MaxAge 0 and compare" : "Nothing: read back is off for this connection";
}

void summary_rows(Ui& body, const operations::WriteDialogState& d, const dialogs::ConnectionBadge& badge) {
    const tessel_ui::theme::Colours& c = body.colours();
    const float width = value_width(body);
    ui::label_row(body, "Server", [&](Ui& row) { server_cell(row, badge); });
    ui::label_row(body, "Node", [&](Ui& row) { ui::text_value(row, TextJob::simple(d.node_label, FontId::proportional(write_text_size), c.text, width)); });
    ui::label_row(body, "NodeId", [&](Ui& row) { ui::text_value(row, node_id_job(d, c, width)); });
    ui::label_row(body, "Value", [&](Ui& row) { ui::text_value(row, value_job(d, c, width)); });
    ui::label_row(body, "Variant", [&](Ui& row) {
        // Without a prepared write the row is still drawn, from empty bytes and an empty type, so
        // the dialog keeps its rows.
        TextJob job = d.prepared ? views::variant_bytes_line(d.prepared->bytes, d.prepared->type_label, c, variant_bytes_shown)
                                 : views::variant_bytes_line({}, {}, c, 0);
        // Set afterwards, since the job comes ready-made and does not know the width of this cell.
        job.wrap.max_width = width;
        ui::text_value(row, job);
    });
    ui::label_row(body, "WriteValue", [&](Ui& row) { ui::text_value(row, write_value_job(d, c, width)); });
    ui::label_row(body, "Then", [&](Ui& row) { ui::text_value(row, TextJob::simple(then_text(d), FontId::proportional(write_text_size), c.text, width)); });
}

// The warning of the preparation is drawn above the result lines, as a list of its own with its
// own id, so it stays visible when results arrive.
void notices(Ui& body, const operations::WriteDialogState& d) {
    if (d.prepared && d.prepared->warning) {
        const std::array warning{operations::ResultLine{{{operations::SpanStyle::Plain, *d.prepared->warning}}, operations::LineTone::Warning}};
        dialogs::notice_list(body, warning, "write-warning");
    }
    dialogs::notice_list(body, d.result_lines, "write-notices");
}

// Filled by the footer and read once the shell has returned, so the state does not change while it
// is still being drawn.
struct Presses {
    bool write = false;
    bool cancel = false;
    bool done = false;
};

// A finished write offers Done alone. In the other phases Write and Cancel are both drawn and are
// disabled when they do not apply, so the footer keeps its layout while the write is under way.
void footer_buttons(Ui& footer, const operations::WriteDialogState& d, std::string_view name, bool name_matches, Presses& presses) {
    namespace widgets = tessel_ui::widgets;
    if (d.phase == WritePhase::Finished) {
        presses.done = widgets::button(footer, {.label = "Done", .kind = widgets::ButtonKind::Primary}).clicked_or_activated();
        return;
    }
    const bool live_plant = d.guard == live::Guard::LivePlant;
    const std::string label = fmt::format("Write {}", name);
    // `name_matches` counts on a live plant alone; elsewhere it stays false, as the question is
    // not drawn there, and must not block the button.
    const bool enabled = d.phase == WritePhase::Editing && d.value && (!live_plant || name_matches);
    // The press is joined with `enabled` again, so an activation reported for a disabled button
    // does not count.
    presses.write = widgets::button(footer, {.icon = tessel_ui::icons::send,
                                             .label = label,
                                             .kind = live_plant ? widgets::ButtonKind::Danger : widgets::ButtonKind::Primary,
                                             .enabled = enabled})
                        .clicked_or_activated() &&
                    enabled;
    presses.cancel = widgets::button(footer, {.label = "Cancel", .enabled = !write_busy(d)}).clicked_or_activated();
}

}  // namespace

// Besides titling the dialog and its button, this is the very text to be typed back on a live
// plant, so changing the order of the fallbacks changes what the user must type.
std::string write_node_name(const operations::WriteDialogState& d) {
    if (!d.node_display_name.empty()) return d.node_display_name;
    if (!d.node_label.empty()) return d.node_label;
    return d.node_id_text;
}

// Blanks belong to a String value, so " ab " is shown as typed, while " 42 " for a number is shown
// as "42". Without a parsed value the text is trimmed too. The result points into `d.input` and
// must not outlive it or be kept across an edit.
std::string_view new_value_text(const operations::WriteDialogState& d) {
    const auto* scalar = d.value ? d.value->scalar() : nullptr;
    const auto* array = d.value ? d.value->array() : nullptr;
    const bool text = (scalar && std::holds_alternative<opc_core::NullableString>(*scalar)) ||
                      (array && array->element_type == opc_core::BuiltinType::String);
    return text ? std::string_view(d.input) : hvx_core::unicode::trim(d.input);
}

// A missing range is written as null and a present one in quotes, so "2:4" and no range at all
// cannot be confused.
std::string write_value_text(const std::optional<std::string>& index_range) {
    return fmt::format("AttributeId 13 \u00b7 IndexRange {} \u00b7 DataValue 0x01 ",
                       index_range ? fmt::format("\"{}\"", *index_range) : std::string("null"));
}

bool write_dialog_shown(const operations::WriteDialogState& d) { return d.confirm_first; }

// Covers the time from the confirmation to the result. Cancel is disabled and a dismissal is
// ignored for as long as this holds.
bool write_busy(const operations::WriteDialogState& d) { return d.phase == WritePhase::Requested || d.phase == WritePhase::Sent; }

// Returns whether the dialog stays open. The shell draws through the two callbacks, and what the
// user did is judged after both have run.
bool show_write_dialog(operations::WriteDialogState& d, const dialogs::ConnectionBadge& badge, tessel_ui::Context& ctx) {
    const std::string name = write_node_name(d);
    const bool live_plant = d.guard == live::Guard::LivePlant;
    ui::DialogShell shell = ui::dialog_shell("write", fmt::format("Write {}?", name), tessel_ui::icons::send);
    shell.icon_colour = live_plant ? ctx.colours().bad : ctx.colours().text_secondary;
    shell.width = write_dialog_width;
    // Stays all false when the question is not asked, which is why the test further down looks at
    // the name on a live plant alone.
    TypedNameAnswer answer;
    Presses presses;
    const bool dismissed = ui::show_shell(
        ctx, shell,
        [&](Ui& body) {
            summary_rows(body, d, badge);
            notices(body, d);
            // Once the write is requested the answer has been used, so the field goes away.
            if (!live_plant || d.phase != WritePhase::Editing) return;
            const tessel_ui::IdScope scope("opc-write-name");
            answer = typed_name_field(body, badge, name, d.typed_name.typed, d.typed_name.take_focus, d.typed_name.was_focused);
        },
        [&](Ui& footer) { footer_buttons(footer, d, name, answer.matches, presses); });
    // Cancel and Done close at once, but a dismissal, such as the shell may report, counts only
    // when no write is under way: in phase Sent a dismissal leaves the dialog open.
    const bool open = !presses.cancel && !presses.done && (write_busy(d) || !dismissed);
    const bool requested = presses.write || answer.entered;
    // Repeats the button's conditions because Enter in the name field does not pass through the
    // button: a matching name with no valid value must not request a write. Cancelling in the same
    // frame wins over both.
    if (open && requested && d.phase == WritePhase::Editing && d.value && (!live_plant || answer.matches)) {
        // Leaving Editing also stops a second request, since a later press fails the test above.
        d.phase = WritePhase::Requested;
        // Only the name typed back in this dialog answers the live plant's question.
        d.consent = live_plant ? value_entry::Consent::Confirmed : value_entry::Consent::NotAsked;
    }
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

// A dialog that does not confirm first is left untouched in `ops`, so its state remains there
// without being drawn.
void write_dialog_step(operations::OperationState& ops, const live::Snapshot& snapshot, tessel_ui::Context& ctx) {
    if (!ops.write_dialog || !write_dialog_shown(*ops.write_dialog)) return;
    operations::WriteDialogState shown = std::move(*ops.write_dialog);
    // Moving from an optional leaves it engaged with an emptied state, so it is reset by hand. If
    // the dialog closes, nothing is put back and `ops` holds no dialog.
    ops.write_dialog.reset();
    if (show_write_dialog(shown, dialogs::badge_of(snapshot, shown.connection, shown.connection_name), ctx))
        ops.write_dialog = std::move(shown);
}

// The caller owns the typed text and both flags, which must live from frame to frame for the focus
// to be followed.
TypedNameAnswer typed_name_field(tessel_ui::Ui& ui, const dialogs::ConnectionBadge& badge, std::string_view expected,
                                 std::string& typed, bool& take_focus, bool& was_focused) {
    const auto [matches, field] = tessel_ui::widgets::confirm_field(ui, dialogs::connection_colour(badge.color), badge.initials,
                                                                    badge.name, "is a live plant", expected, typed,
                                                                    take_focus);
    // Cleared on success rather than at once, as the field may not get the keyboard in the first
    // frame it is drawn.
    if (field.has_focus) take_focus = false;
    const tessel_ui::KeyEvents& keys = ui.ctx().keys();
    const bool enter = tessel_ui::went_down(keys, tessel_ui::Key::Enter) || tessel_ui::went_down(keys, tessel_ui::Key::KeypadEnter);
    // With focus in the last frame, none now, Enter down and the name matching, this is true; the
    // same Enter pressed while another control held the keyboard gives false.
    const bool entered = matches && enter && (field.has_focus || was_focused);
    was_focused = field.has_focus;
    return {matches, entered};
}

}  // namespace opc_ui::value_entry
