/*
 * Builds the question asked before an alarm method is called and runs its dialog one frame at a
 * time. The texts are all derived from the pending request, and that same request is what gets
 * queued, so the summary shows what will be sent. The typed text lives in the prompt and so
 * survives from frame to frame, while the match is worked out anew in the body and then used by
 * the footer and the final decision.
 */
#include <opc_ui/alarms/acknowledge.hpp>

#include <opc_ui/alarms/condition_details.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/value_entry/write_dialog.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::alarms {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using Method = action::AlarmRequest::Method;

dialogs::ConnectionBadge badge_of(const plugin::AlarmConfirmation& prompt) {
    return {.color = prompt.color, .initials = prompt.initials, .name = prompt.connection_name};
}

// Each row is a label with a value cell. The method, EventId and comment texts come from the same
// public functions a caller can use, so their wording is kept in one place.
void summary_rows(Ui& body, const plugin::AlarmConfirmation& prompt) {
    namespace ui = dialogs::ui;
    const tessel_ui::theme::Colours& c = body.colours();
    const action::AlarmRequest& r = prompt.request;
    // 90 is kept back for the label column, and a narrow body still leaves 60 for the value: 400
    // available gives 310, while 120 gives 60 and not 30.
    const float value_width = std::max(body.available_width() - 90, 60.0f);
    dialogs::ui::label_row(body, "Server", [&](Ui& row) { dialogs::server_cell(row, badge_of(prompt)); });
    dialogs::ui::label_row(body, "Condition", [&](Ui& row) {
        TextJob job;
        job.append(r.subject, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text));
        // The 6 of leading space separates the name from the source before it; with an empty
        // source the name starts at the left edge.
        job.append(r.display_name, r.subject.empty() ? 0 : 6, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_muted));
        dialogs::ui::text_value(row, job);
    });
    dialogs::ui::label_row(body, "Message", [&](Ui& row) {
        dialogs::ui::text_value(row, TextJob::simple(r.message, FontId::proportional(12), c.text_secondary, value_width));
    });
    dialogs::ui::label_row(body, "Sends", [&](Ui& row) {
        dialogs::ui::text_value(row, TextJob::simple(condition_sends_text(r), FontId::monospace(11),
                                            c.text_secondary, value_width));
    });
    dialogs::ui::label_row(body, "Comment", [&](Ui& row) {
        dialogs::ui::text_value(row, TextJob::simple(condition_comment_text(r), FontId::proportional(12), c.text_secondary, value_width));
    });
}

}  // namespace

// Any method other than Confirm reads as Acknowledge, and condition_sends_text picks its NodeId by
// the same test, so word and id agree.
std::string_view method_word(Method method) { return method == Method::Confirm ? "Confirm" : "Acknowledge"; }

std::string condition_prompt_title(const plugin::AlarmConfirmation& prompt) {
    return fmt::format("{} {} on {}", method_word(prompt.request.method), prompt.request.subject, prompt.connection_name);
}

std::string condition_sends_text(const action::AlarmRequest& request) {
    return fmt::format("{} {} · EventId {}", method_word(request.method),
                       request.method == Method::Confirm ? "i=9113" : "i=9111", hex_bytes(request.event_id));
}

std::string condition_comment_text(const action::AlarmRequest& request) {
    return request.comment.empty() ? std::string("none") : fmt::format("\"{}\"", request.comment);
}

// The title names the source, but the name to type is the condition's own when it has one: for the
// source "Tank T-301" with the condition "HighLevel", the user types "HighLevel".
std::string condition_expected_name(const plugin::AlarmConfirmation& prompt) {
    if (!prompt.request.display_name.empty()) return prompt.request.display_name;
    if (!prompt.request.subject.empty()) return prompt.request.subject;
    return prompt.connection_name;
}

// The result tells the caller whether to show the prompt again next frame; it turns false after
// sending, Cancel or a dismissal of the shell.
bool show_condition_prompt(plugin::AlarmConfirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    namespace widgets = tessel_ui::widgets;
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("acknowledge", condition_prompt_title(prompt), tessel_ui::icons::alert_triangle);
    shell.icon_colour = ctx.colours().bad;
    shell.width = 480;
    const std::string expected = condition_expected_name(prompt);
    bool matches = false;
    bool entered = false;
    bool pressed = false;
    bool cancelled = false;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, shell,
        [&](Ui& body) {
            summary_rows(body, prompt);
            const tessel_ui::IdScope scope("opc-acknowledge-name");
            const value_entry::TypedNameAnswer answer = value_entry::typed_name_field(body, badge_of(prompt), expected, prompt.typed,
                                                            prompt.focus_typed, prompt.typed_focused);
            // The footer's button is enabled by this value, so the body has to run before the
            // footer within the frame.
            matches = answer.matches;
            entered = answer.entered;
        },
        [&](Ui& footer) {
            const bool confirm = prompt.request.method == Method::Confirm;
            pressed = widgets::button(footer, {.icon = confirm ? tessel_ui::icons::check_check : tessel_ui::icons::check,
                                               .label = method_word(prompt.request.method),
                                               .kind = widgets::ButtonKind::Danger,
                                               .enabled = matches})
                          .clicked_or_activated();
            cancelled = widgets::button(footer, {.label = "Cancel"}).clicked_or_activated();
        });
    // Enter is reported apart from the match, so the match is tested again here; without it, Enter
    // on a half-typed name would send the request.
    const bool send = (pressed || entered) && matches;
    if (send) actions.push_back(action::AlarmAction{action::AlarmAction::Confirmed{prompt.request}});
    const bool open = !send && !cancelled && !dismissed;
    // The shell's stored state is dropped on the closing frame, whichever way the dialog ended.
    if (!open) dialogs::ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::alarms
