// An acknowledge, confirm or condition refresh, from the press to the notice of its outcome.
//
// An acknowledge or confirm of a condition: checked against the connection and its write guard,
// sent to the engine, and kept on the connection until the engine's answer arrives, so that a later
// frame can tell its outcome.
//
// The Acknowledge or Confirm a press in the condition inspector asks for. Every press goes through
// `queue_condition_method`, the one place that decides which action carries it to the dispatcher
// (which asks first on a live plant).
//
// The question before an acknowledge or confirm on a live plant: what exactly is sent (server,
// condition, message, method and EventId, comment), and the condition's name typed back. Only a
// matching name enables the button (or Enter in the field); the dialog then queues the same request
// marked confirmed, which the dispatcher sends without asking again.
//
// The engine's answers to the alarm actions a connection sent (acknowledge, confirm, condition
// refresh) become the notices that tell their outcome; the frame then takes the answers.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/live/alarm_rows.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <opc_engine/engine/shared.hpp>

#include <tessel_ui/context.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::alarms {

// The pending action a ConditionRefresh leaves until the engine answers it.
inline constexpr std::string_view condition_refresh_action = "ConditionRefresh";

// "Acknowledge" or "Confirm": the engine command, the name the outcome notice gives, and the
// question's title and button.
std::string_view method_word(action::AlarmRequest::Method method);

// Sends the request's method under a new request id and appends it to the live entry's
// `pending_actions` (also when a stopped engine drops the command: it is then never answered).
// Refused without an engine, without a live entry, on a read-only connection, and on a live plant
// unless the user confirmed: one toast "{method} was not sent" with the reason into `requests`,
// and nothing is sent or kept.
void send_condition_method(live::SessionsView live, live::Requests& requests, const action::AlarmRequest& request, value_entry::Consent consent);

// The request for the condition's latest EventId, with the comment trimmed of white space; the
// outcome names the condition's name, or its source when it has none.
action::AlarmRequest condition_request(const live::ConditionRow& row, std::string_view conn, std::string_view comment,
                                       action::AlarmRequest::Method method);

// Queues the request as not yet confirmed by the user.
void queue_condition_method(std::vector<action::UiAction>& actions, action::AlarmRequest request);

// The notice one answered action gives: failed with the engine's text, done with a good status,
// refused with a bad or uncertain one (its name, the whole code and, where a fresh look at the
// conditions helps, a hint), and "Done" for any other answer. The subject, when there is one,
// comes first in the detail.
halvex::request::ShowToast alarm_outcome(const live::PendingAction& action, const opc_engine::engine::shared::Outcome& answer);

// Under the engine's read lock: every pending action of `entry` whose answer is in `engine`'s
// results becomes a notice in the entry's list, in sending order, and its request id goes to
// `answered`; the others stay, in order.
void take_alarm_results(live::LiveEntry& entry, const opc_engine::engine::shared::State& engine,
                        std::vector<opc_engine::RequestId>& answered);

// The frame's step: under one read lock of the engine's state, each live entry in order; the
// answers used are taken once the lock is let go.
void take_alarm_results(live::SessionsView live);

// --- The question before an acknowledge or confirm on a live plant

// "Acknowledge Tank T-301 on Plant".
std::string condition_prompt_title(const dialogs::AlarmConfirmation& prompt);
// "Acknowledge i=9111 · EventId e10742": the method's NodeId and the whole EventId in lower-case
// hex without separators.
std::string condition_sends_text(const action::AlarmRequest& request);
// The comment between double quotes, or "none".
std::string condition_comment_text(const action::AlarmRequest& request);
// The name to type back: the condition's name; without one its source, then the connection's name,
// so that the guard never accepts an empty field.
std::string condition_expected_name(const dialogs::AlarmConfirmation& prompt);

// One frame; true while it stays open.
bool show_condition_prompt(dialogs::AlarmConfirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::alarms
