// The question before an acknowledge or confirm of a condition on a live plant: what exactly is
// sent (server, condition, message, method and EventId, comment), and the condition's name typed
// back. Only a matching name enables the button (or Enter in the field); the dialog then queues the
// same request marked confirmed, which the dispatcher sends without asking again.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>

#include <tessel_ui/context.hpp>

#include <string>
#include <vector>

namespace opc_ui::alarms {

// "Acknowledge" or "Confirm".
std::string_view method_word(action::AlarmRequest::Method method);
// "Acknowledge Tank T-301 on Plant".
std::string condition_prompt_title(const plugin::AlarmConfirmation& prompt);
// "Acknowledge i=9111 · EventId e10742": the method's NodeId and the whole EventId in lower-case
// hex without separators.
std::string condition_sends_text(const action::AlarmRequest& request);
// The comment between double quotes, or "none".
std::string condition_comment_text(const action::AlarmRequest& request);
// The name to type back: the condition's name; without one its source, then the connection's name,
// so that the guard never accepts an empty field.
std::string condition_expected_name(const plugin::AlarmConfirmation& prompt);

// One frame; true while it stays open.
bool show_condition_prompt(plugin::AlarmConfirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::alarms
