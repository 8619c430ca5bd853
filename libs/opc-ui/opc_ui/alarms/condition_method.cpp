/*
 * Takes an acknowledge or confirm from the inspector's press to the toast that tells its outcome.
 * condition_request and queue_condition_method build the action; show_condition_prompt asks for
 * the name and then queues the request as confirmed. send_condition_method gives the command a
 * request id and leaves a PendingAction with that id on the live entry. In a later frame
 * take_alarm_results looks the id up in the engine's results, turns the answer into a notice
 * through alarm_outcome and drops the pending action. The id is the only link between the two
 * halves, so the command and the pending action must carry the same one.
 */
#include <opc_ui/alarms/condition_method.hpp>

#include <opc_ui/alarms/page.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/value_entry/write_dialog.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <opc_engine/engine/command.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

namespace opc_ui::alarms {

namespace engine = opc_engine::engine;

namespace {

void refuse(live::Requests& requests, std::string_view method, std::string reason) {
    requests.emplace_back(live::toast(fmt::format("{} was not sent", method), std::move(reason), tessel_ui::icons::alert_triangle));
}

}  // namespace

// status_outcome compares the pending action with the literal "Confirm", so this word is also a
// key: another spelling here would make a good confirm read "Acknowledged".
std::string_view method_word(action::AlarmRequest::Method method) {
    return method == action::AlarmRequest::Method::Confirm ? "Confirm" : "Acknowledge";
}

void send_condition_method(live::SessionsView live, live::Requests& requests, const action::AlarmRequest& request, value_entry::Consent consent) {
    const std::string_view method = method_word(request.method);
    if (!live.engine) return refuse(requests, method, "The engine is not running.");
    live::LiveEntry* entry = live.entry(request.conn);
    if (!entry) return refuse(requests, method, "That server is not connected.");
    // Checked here as well as where the question is asked: no caller sends past the guard.
    if (value_entry::GuardDecision guard = value_entry::write_guard(value_entry::connection_guard(live, request.conn), consent);
        guard.answer != value_entry::GuardAnswer::Allowed)
        return refuse(requests, method, std::move(guard.refusal));

    // Drawn only after every refusal above has been passed, so a refused request uses up no id and
    // leaves no pending action.
    const opc_engine::RequestId id = live.engine->next_request_id();
    if (request.method == action::AlarmRequest::Method::Confirm)
        live.engine->send(engine::Confirm{entry->conn, id, request.condition, request.event_id, request.comment});
    else
        live.engine->send(engine::Acknowledge{entry->conn, id, request.condition, request.event_id, request.comment});
    // The subject is kept because the answer is found by id alone; alarm_outcome puts it before
    // the detail, as in "Tank T-301 · Good".
    entry->pending_actions.push_back(live::PendingAction{request.subject, std::string(method), id});
}

// Subject and display name prefer opposite fields and fall back to each other: source "Tank T-301"
// with condition "HighLevel" gives exactly that pair, while a row without a source uses
// "HighLevel" for both. Both are empty only when the row has neither name.
action::AlarmRequest condition_request(const live::ConditionRow& row, std::string_view conn, std::string_view comment,
                                       action::AlarmRequest::Method method) {
    action::AlarmRequest request;
    request.conn = std::string(conn);
    // The equipment it is about: one condition name ("HighLevel") may sit on every tank.
    request.subject = row.source_name.empty() ? row.condition_name : row.source_name;
    request.condition = row.condition_id;
    // The EventId as the row has it at the press. If the condition changes before the request
    // arrives, the id stays the old one, and the server may answer with one of the refusals
    // stale_row knows.
    request.event_id = row.event_id;
    request.comment = std::string(hvx_core::unicode::trim(comment));
    request.method = method;
    // What the acknowledge dialog shows and, on a live plant, asks to be typed back.
    request.display_name = row.condition_name.empty() ? row.source_name : row.condition_name;
    request.message = row.message;
    return request;
}

void queue_condition_method(std::vector<action::UiAction>& actions, action::AlarmRequest request) {
    actions.emplace_back(action::AlarmAction{action::AlarmAction::Request{std::move(request)}});
}

namespace shared = opc_engine::engine::shared;
namespace icons = tessel_ui::icons;

namespace {

// The refusals that mean the row showed an old state of the condition: the engine refreshes the
// conditions after them, so the next try finds the current one.
bool stale_row(std::uint32_t status) {
    // The upper 16 bits of an OPC UA status hold its severity and code, the lower ones only flags
    // and extra information: 0x809A0000 and 0x809A0400 both give 0x809A.
    const std::uint32_t code = status >> 16;
    return code == 0x809A || code == 0x80D0 || code == 0x80CF;  // EventIdUnknown, AlreadyConfirmed, AlreadyAcked
}

halvex::request::ShowToast status_outcome(const live::PendingAction& action, const std::string& prefix, std::uint32_t status) {
    if (opc_core::is_good(status)) {
        if (action.action == alarms::condition_refresh_action)
            return live::toast(std::string(alarms::condition_refresh_action),
                               "RefreshStart, the retained conditions, RefreshEnd", icons::refresh_cw);
        return live::toast(action.action == "Confirm" ? "Confirmed" : "Acknowledged", prefix + "Good", icons::check_check);
    }
    // The code is padded to eight digits and the hint follows its full stop: for 0x809A0000 the
    // detail ends in "0x809A0000. The row is refreshing; try again."
    return live::toast(action.action + " refused",
                       fmt::format("{}{} 0x{:08X}.{}", prefix, opc_core::codec::text::status_code_text(status).view(),
                                   status, stale_row(status) ? " The row is refreshing; try again." : ""),
                       icons::alert_triangle);
}

}  // namespace

halvex::request::ShowToast alarm_outcome(const live::PendingAction& action, const shared::Outcome& answer) {
    // An empty subject leaves out the separator too, so the detail does not begin with " · ".
    const std::string prefix = action.subject.empty() ? std::string() : action.subject + " · ";
    return std::visit(hvx_core::overloaded{
                          [&](const shared::Failed& failed) {
                              return live::toast(action.action + " failed", prefix + failed.error.text,
                                                 icons::alert_triangle);
                          },
                          [&](const shared::ConditionCalled& called) {
                              return status_outcome(action, prefix, called.status);
                          },
                          [&](const auto&) {
                              // Catches each outcome type without a handler of its own, so a new
                              // alternative in Outcome compiles and reads "Done" until it gets
                              // one.
                              return live::toast(action.action, "Done", icons::info);
                          },
                      },
                      answer);
}

void take_alarm_results(live::LiveEntry& entry, const shared::State& engine,
                        std::vector<opc_engine::RequestId>& answered) {
    // The predicate does the work as well as the choice: erase_if calls it once for each pending
    // action, so one answered action gives one notice. Returning false keeps the action for a
    // later frame.
    std::erase_if(entry.pending_actions, [&](const live::PendingAction& action) {
        const auto answer = engine.results.find(action.request);
        if (answer == engine.results.end()) return false;
        entry.notices.push_back(alarm_outcome(action, answer->second.outcome));
        answered.push_back(action.request);
        return true;
    });
}

void take_alarm_results(live::SessionsView live) {
    if (!live.shared) return;
    // Ids are only collected during the read, where the state is const, and are handed over in one
    // call afterwards.
    std::vector<opc_engine::RequestId> answered;
    live.shared->read([&](const shared::State& engine) {
        for (live::LiveEntry& entry : live.live_entries) take_alarm_results(entry, engine, answered);
    });
    live.shared->mark_taken(answered);
}

// --- The question before an acknowledge or confirm on a live plant

namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using Method = action::AlarmRequest::Method;

dialogs::ConnectionBadge badge_of(const dialogs::AlarmConfirmation& prompt) {
    return {.color = prompt.color, .initials = prompt.initials, .name = prompt.connection_name};
}

void summary_rows(Ui& body, const dialogs::AlarmConfirmation& prompt) {
    namespace ui = dialogs::ui;
    const tessel_ui::theme::Colours& c = body.colours();
    const action::AlarmRequest& r = prompt.request;
    // The wrap width is what remains after 90 is taken off, but at least 60: 440 gives 350, and
    // 130 gives 60 instead of 40.
    const float value_width = std::max(body.available_width() - 90, 60.0f);
    dialogs::ui::label_row(body, "Server", [&](Ui& row) { dialogs::server_cell(row, badge_of(prompt)); });
    dialogs::ui::label_row(body, "Condition", [&](Ui& row) {
        TextJob job;
        job.append(r.subject, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text));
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

std::string condition_prompt_title(const dialogs::AlarmConfirmation& prompt) {
    return fmt::format("{} {} on {}", method_word(prompt.request.method), prompt.request.subject, prompt.connection_name);
}

std::string condition_sends_text(const action::AlarmRequest& request) {
    // The NodeIds repeat those in step_button, so the inspector's note and this dialog must be
    // changed together. Unlike ack_note, this gives the EventId uncut.
    return fmt::format("{} {} · EventId {}", method_word(request.method),
                       request.method == Method::Confirm ? "i=9113" : "i=9111", hex_bytes(request.event_id));
}

std::string condition_comment_text(const action::AlarmRequest& request) {
    return request.comment.empty() ? std::string("none") : fmt::format("\"{}\"", request.comment);
}

std::string condition_expected_name(const dialogs::AlarmConfirmation& prompt) {
    // For a request from condition_request the display name is empty only if the subject is too,
    // so such a request goes straight on to the connection's name.
    if (!prompt.request.display_name.empty()) return prompt.request.display_name;
    if (!prompt.request.subject.empty()) return prompt.request.subject;
    return prompt.connection_name;
}

bool show_condition_prompt(dialogs::AlarmConfirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    namespace widgets = tessel_ui::widgets;
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("acknowledge", condition_prompt_title(prompt), tessel_ui::icons::alert_triangle);
    shell.icon_colour = ctx.colours().bad;
    shell.width = 480;
    const std::string expected = condition_expected_name(prompt);
    // These four are written by the two lambdas and read after show_shell. matches also passes
    // from the body to the footer, so the button follows the current typing only if the body runs
    // first.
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
    // matches is tested again because Enter in the field does not go through the button's enabled
    // flag. Typing "High" for "HighLevel" and pressing Enter sends nothing and leaves the dialog
    // open.
    const bool send = (pressed || entered) && matches;
    if (send) actions.push_back(action::AlarmAction{action::AlarmAction::Confirmed{prompt.request}});
    // Sending, Cancel and dismissal each close the dialog, and only sending queues an action.
    const bool open = !send && !cancelled && !dismissed;
    if (!open) dialogs::ui::forget_shell(ctx, shell);
    return open;
}


}  // namespace opc_ui::alarms
