// An acknowledge or confirm of a condition: checked against the connection and its write guard,
// sent to the engine, and kept on the connection until the engine's answer arrives, so that a later
// frame can tell its outcome.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <string_view>

namespace opc_ui::alarms {

// The pending action a ConditionRefresh leaves until the engine answers it.
inline constexpr std::string_view condition_refresh_action = "ConditionRefresh";

// "Acknowledge" or "Confirm": the engine command, and the name the outcome notice gives.
std::string_view method_name(action::AlarmRequest::Method method);

// Sends the request's method under a new request id and appends it to the live entry's
// `pending_actions` (also when a stopped engine drops the command: it is then never answered).
// Refused without an engine, without a live entry, on a read-only connection, and on a live plant
// unless the user confirmed: one toast "{method} was not sent" with the reason into `requests`,
// and nothing is sent or kept.
void send_condition_method(live::LiveLink& live, live::Requests& requests, const action::AlarmRequest& request, value_entry::Consent consent);

}  // namespace opc_ui::alarms
