/*
 * Runs the confirmation dialog of a method call and, once confirmed, records the call in the
 * method's form. call_dialog_step takes the dialog state out of the operations, has
 * show_call_dialog draw one frame, and puts the state back only while the dialog stays open.
 * Within a frame the body collects the typed name, the footer collects the buttons, and the code
 * after both decides whether to hand the call on, close or stay. Nothing is sent from here.
 */
#include <opc_ui/call/view.hpp>

#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/value_entry/write_dialog.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::call {

namespace ui = dialogs::ui;

namespace {

using operations::WritePhase;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float dialog_width = 520;
constexpr float dialog_text_size = 12;
constexpr float type_size = 11;
constexpr float label_room = 90;  // the label cell and its gap
constexpr float least_value_width = 60;

TextJob node_id_job(const opc_core::NodeId& node, const tessel_ui::theme::Colours& c) {
    return TextJob::simple(opc_core::nodeid::text::node_id_text(node), FontId::monospace(dialog_text_size), c.text);
}

// Name, value and type of all inputs form one text job, so they wrap together at `width`. The line
// break goes in front of each input but the first, which avoids an empty line at the end.
TextJob inputs_job(const operations::CallDialogState& d, const tessel_ui::theme::Colours& c, float width) {
    TextJob job;
    job.wrap.max_width = width;
    if (d.input_lines.empty()) {
        job.append("none", 0, TextFormat::simple(FontId::proportional(dialog_text_size), c.text_muted));
        return job;
    }
    for (std::size_t i = 0; i < d.input_lines.size(); ++i) {
        job.append(fmt::format("{}{}", i == 0 ? "" : "\n", call_input_text(d.input_lines[i])), 0,
                   TextFormat::simple(FontId::monospace(dialog_text_size), c.text));
        job.append(d.input_lines[i].type, 0, TextFormat::simple(FontId::proportional(type_size), c.text_muted));
    }
    return job;
}

void summary_rows(Ui& body, const operations::CallDialogState& d, const dialogs::ConnectionBadge& badge) {
    const tessel_ui::theme::Colours& c = body.colours();
    // The lower bound keeps the wrap width usable in a narrow body: 400 available leaves 310 for
    // the values, while 120 would leave 30 and gets 60.
    const float width = std::max(body.available_width() - label_room, least_value_width);
    ui::label_row(body, "Server", [&](Ui& row) { dialogs::server_cell(row, badge); });
    ui::label_row(body, "ObjectId", [&](Ui& row) { ui::text_value(row, node_id_job(d.object, c)); });
    ui::label_row(body, "MethodId", [&](Ui& row) { ui::text_value(row, node_id_job(d.method, c)); });
    ui::label_row(body, "Inputs", [&](Ui& row) {
        const tessel_ui::GalleyRef text = row.fonts().layout(inputs_job(d, c, width));
        // The row is at least 20 px high. A text 14 high is moved down by 3 to sit in its middle;
        // one that is higher than 20 starts at the top.
        const tessel_ui::Response box = row.allocate({text->size.x, std::max(text->size.y, 20.0f)}, tessel_ui::Sense::Hover,
                                                     "call-dialog-inputs");
        row.painter().galley({box.rect.min.x, box.rect.min.y + std::max(0.0f, (20 - text->size.y) / 2)}, *text, c.text);
    });
}

// The method's name to type back; never empty, so that an empty field never passes.
std::string method_name(const operations::CallDialogState& d) {
    return d.method_name.empty() ? opc_core::nodeid::text::node_id_text(d.method) : d.method_name;
}

void hand_on(const operations::CallDialogState& d, operations::OperationState& ops) {
    // The key holds the connection beside the method, so equal NodeIds on two servers keep
    // separate forms.
    operations::CallForm& form = ops.call_forms[operations::NodeKey{d.connection, d.method}];
    // This has to come before the consent is set: the next step writes through `pending_call` and
    // relies on record_call having filled it.
    call::record_call(form, d.object, d.inputs, method_name(d), d.connection_name);
    // The name typed back here is the live plant's answer; the send asks the guard again with it.
    if (d.live_plant) form.pending_call->consent = value_entry::Consent::Confirmed;
}

}  // namespace

std::string call_input_text(const operations::CallInputLine& line) { return fmt::format("{} = {} ", line.name, line.value); }

bool show_call_dialog(operations::CallDialogState& d, operations::OperationState& ops, const dialogs::ConnectionBadge& badge,
                      tessel_ui::Context& ctx) {
    namespace widgets = tessel_ui::widgets;
    // The same name goes into the title, the name field and the button, so the text to type back
    // is the one the user sees, even when it is the NodeId standing in for an empty name.
    const std::string name = method_name(d);
    const std::string object = d.object_name.empty() ? opc_core::nodeid::text::node_id_text(d.object) : d.object_name;
    ui::DialogShell shell = ui::dialog_shell("call", fmt::format("Call {} on {}?", name, object), tessel_ui::icons::function_square);
    shell.icon_colour = ctx.colours().bad;
    shell.width = dialog_width;
    value_entry::TypedNameAnswer answer;
    bool pressed = false;
    bool cancelled = false;
    const bool dismissed = ui::show_shell(
        ctx, shell,
        [&](Ui& body) {
            summary_rows(body, d, badge);
            const tessel_ui::IdScope scope("opc-call-name");
            answer = value_entry::typed_name_field(body, badge, name, d.typed_name.typed, d.typed_name.take_focus, d.typed_name.was_focused);
        },
        [&](Ui& footer) {
            // `matches` counts only on a live plant; on other connections the phase alone enables
            // the button.
            const bool enabled = d.phase == WritePhase::Editing && (!d.live_plant || answer.matches);
            pressed = widgets::button(footer, {.icon = tessel_ui::icons::play,
                                               .label = fmt::format("Call {}", name),
                                               .kind = widgets::ButtonKind::Danger,
                                               .enabled = enabled})
                          .clicked_or_activated() &&
                      enabled;
            cancelled = widgets::button(footer, {.label = "Cancel"}).clicked_or_activated();
        });
    // `entered` from the name field requests the call without the button, so the button's enabled
    // state does not cover it. The phase is therefore tested here and the name in the next step.
    // On a live plant, entering a wrong name is a request but not a confirmation, and the dialog
    // stays open.
    const bool requested = pressed || (answer.entered && d.phase == WritePhase::Editing);
    const bool confirmed = requested && (!d.live_plant || answer.matches);
    if (confirmed) hand_on(d, ops);
    const bool open = !confirmed && !cancelled && !dismissed;
    // The shell's state is dropped only on closing; an open dialog needs it in the next frame.
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

void call_dialog_step(operations::OperationState& ops, const live::Snapshot& snapshot, tessel_ui::Context& ctx) {
    if (!ops.call_dialog || !ops.call_dialog->open) return;
    // Moving the value out leaves `call_dialog` still set, hence the reset. While the dialog is
    // drawn the operations hold no dialog, and closing it means simply not putting the state back.
    operations::CallDialogState shown = std::move(*ops.call_dialog);
    ops.call_dialog.reset();
    if (show_call_dialog(shown, ops, dialogs::badge_of(snapshot, shown.connection, shown.connection_name), ctx))
        ops.call_dialog = std::move(shown);
}

}  // namespace opc_ui::call
