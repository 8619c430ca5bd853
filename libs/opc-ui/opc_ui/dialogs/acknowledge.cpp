/*
 * Draws the prompt that stands between an alarm's Acknowledge or Confirm command and its sending,
 * one frame per call. The AlarmConfirmation passed in carries the request, the typed text and the
 * focus flags from frame to frame, while the shell and the result flags are rebuilt each time. The
 * body shows what will be sent and reads the typed name, the footer offers the buttons, and the
 * outcome is worked out after both. The request is queued only when the typed name matches and
 * either the button or Enter is used.
 */
#include <opc_ui/dialogs/acknowledge.hpp>

#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/views/alarms/condition_texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::dialogs {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using Method = action::AlarmRequest::Method;

// The packed value holds red in its lowest byte, then green, blue and alpha: 0xff503010 gives red
// 0x10, green 0x30, blue 0x50 and alpha 0xff. The casts drop the higher bits left after each
// shift.
tessel_ui::Colour connection_colour(std::uint32_t rgba) {
    return tessel_ui::Colour::from_unmultiplied(std::uint8_t(rgba), std::uint8_t(rgba >> 8), std::uint8_t(rgba >> 16),
                                                std::uint8_t(rgba >> 24));
}

void server_value(Ui& row, const plugin::AlarmConfirmation& prompt) {
    const tessel_ui::theme::Colours& c = row.colours();
    const tessel_ui::Response square = row.allocate({14, 14}, tessel_ui::Sense::Hover);
    row.painter().rect_filled(square.rect, 3, connection_colour(prompt.color));
    const tessel_ui::GalleyRef initials =
        row.fonts().layout(TextJob::simple(prompt.initials, tessel_ui::theme::semibold(7.5f), tessel_ui::Colour::rgb(0x15161a)));
    const ImVec2 centre = square.rect.centre();
    row.painter().galley({centre.x - initials->size.x / 2, centre.y - initials->size.y / 2}, *initials,
                         tessel_ui::Colour::rgb(0x15161a));
    dialogs::ui::text_value(row, TextJob::simple(prompt.connection_name, FontId::proportional(12), c.text));
}

void summary_rows(Ui& body, const plugin::AlarmConfirmation& prompt) {
    namespace ui = dialogs::ui;
    const tessel_ui::theme::Colours& c = body.colours();
    const action::AlarmRequest& r = prompt.request;
    // Long values get the body's width less 90 points, but at least 60: a width of 432 gives 342,
    // a width of 120 gives 60 instead of 30.
    const float value_width = std::max(body.available_width() - 90, 60.0f);
    ui::label_row(body, "Server", [&](Ui& row) { server_value(row, prompt); });
    ui::label_row(body, "Condition", [&](Ui& row) {
        TextJob job;
        job.append(r.subject, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text));
        // The gap of 6 separates the name from the subject, so it is left out when no subject
        // stands before it.
        job.append(r.display_name, r.subject.empty() ? 0 : 6, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_muted));
        ui::text_value(row, job);
    });
    ui::label_row(body, "Message", [&](Ui& row) {
        ui::text_value(row, TextJob::simple(r.message, FontId::proportional(12), c.text_secondary, value_width));
    });
    ui::label_row(body, "Sends", [&](Ui& row) {
        ui::text_value(row, TextJob::simple(condition_sends_text(r), FontId::monospace(11),
                                            c.text_secondary, value_width));
    });
    ui::label_row(body, "Comment", [&](Ui& row) {
        ui::text_value(row, TextJob::simple(condition_comment_text(r), FontId::proportional(12), c.text_secondary, value_width));
    });
}

}  // namespace

std::string_view method_word(Method method) { return method == Method::Confirm ? "Confirm" : "Acknowledge"; }

std::string condition_prompt_title(const plugin::AlarmConfirmation& prompt) {
    return fmt::format("{} {} on {}", method_word(prompt.request.method), prompt.request.subject, prompt.connection_name);
}

std::string condition_sends_text(const action::AlarmRequest& request) {
    return fmt::format("{} {} · EventId {}", method_word(request.method),
                       request.method == Method::Confirm ? "i=9113" : "i=9111", hex_bytes(request.event_id));
}

// The quotes tell a typed comment from an absent one: a comment that reads none appears in quotes,
// an empty one gives the bare word.
std::string condition_comment_text(const action::AlarmRequest& request) {
    return request.comment.empty() ? std::string("none") : fmt::format("\"{}\"", request.comment);
}

// Picks the text the user has to type. With an empty display name and the subject Pump 3 it is
// Pump 3; the connection's name is used when both are empty.
std::string condition_expected_name(const plugin::AlarmConfirmation& prompt) {
    if (!prompt.request.display_name.empty()) return prompt.request.display_name;
    if (!prompt.request.subject.empty()) return prompt.request.subject;
    return prompt.connection_name;
}

bool show_condition_prompt(plugin::AlarmConfirmation& prompt, tessel_ui::Context& ctx, std::vector<UiAction>& actions) {
    namespace widgets = tessel_ui::widgets;
    ui::DialogShell shell = ui::dialog_shell("acknowledge", condition_prompt_title(prompt), tessel_ui::icons::alert_triangle);
    shell.icon_colour = ctx.colours().bad;
    shell.width = 480;
    const std::string expected = condition_expected_name(prompt);
    // Set by the body and read by the footer's button, so the body has to be drawn first for the
    // button to follow this frame's text.
    bool matches = false;
    bool entered = false;
    bool pressed = false;
    bool cancelled = false;
    const bool dismissed = ui::show_shell(
        ctx, shell,
        [&](Ui& body) {
            summary_rows(body, prompt);
            const tessel_ui::IdScope scope("opc-acknowledge-name");
            const auto [match, field] =
                widgets::confirm_field(body, connection_colour(prompt.color), prompt.initials, prompt.connection_name,
                                       "is a live plant", expected, prompt.typed, prompt.focus_typed);
            matches = match;
            // The wish for focus stays set until the field really has it, then is dropped so that
            // the user can move the focus elsewhere.
            if (field.has_focus) prompt.focus_typed = false;
            // Enter takes the keyboard from the field in the frame it is pressed.
            const bool enter = tessel_ui::went_down(ctx.keys(), tessel_ui::Key::Enter) ||
                               tessel_ui::went_down(ctx.keys(), tessel_ui::Key::KeypadEnter);
            // typed_focused still holds the previous frame's focus here; overwriting it first
            // would lose an Enter that took the focus away.
            entered = enter && (field.has_focus || prompt.typed_focused);
            prompt.typed_focused = field.has_focus;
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
    // Enter does not go through the button and its enabled state, so the match is tested here for
    // both ways of sending.
    const bool send = (pressed || entered) && matches;
    if (send) actions.push_back(action::AlarmAction{action::AlarmAction::Confirmed{prompt.request}});
    const bool open = !send && !cancelled && !dismissed;
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::dialogs
