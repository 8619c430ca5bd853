// The Acknowledge or Confirm a press in the condition inspector asks for. Every press goes through
// `queue_condition_method`, the one place that decides which action carries it to the dispatcher
// (which asks first on a live plant).
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/live/alarm_rows.hpp>

#include <string_view>
#include <vector>

namespace opc_ui::alarms {

// The request for the condition's latest EventId, with the comment trimmed of white space; the
// outcome names the condition's name, or its source when it has none.
action::AlarmRequest condition_request(const live::ConditionRow& row, std::string_view conn, std::string_view comment,
                                       action::AlarmRequest::Method method);

// Queues the request as not yet confirmed by the user.
void queue_condition_method(std::vector<UiAction>& actions, action::AlarmRequest request);

}  // namespace opc_ui::alarms
