// The actions on alarms: a condition refresh, and an acknowledge or confirm of a condition. An
// acknowledge or confirm on a live plant is asked first; only the confirmed action goes past that.
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/initials.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/result.hpp>

namespace opc_ui::alarms {

namespace {

hvx_core::Status refresh_conditions(live::SessionsView live, std::string_view conn) {
    if (!live.engine) return hvx_core::fail("The engine is not running.");
    live::LiveEntry* entry = live.entry(conn);
    if (!entry) return hvx_core::fail("That server is not connected.");
    if (!entry->event_subscription) return hvx_core::fail("This server has no event subscription.");
    const opc_engine::RequestId request = live.engine->condition_refresh(entry->conn, *entry->event_subscription);
    entry->pending_actions.push_back(
        live::PendingAction{std::string(), std::string(alarms::condition_refresh_action), request});
    return hvx_core::ok();
}

// The question before an acknowledge or confirm on a live plant, with the server's badge; a
// connection without a row yet is named by its id.
dialogs::AlarmConfirmation confirmation(const live::Snapshot& snapshot, action::AlarmRequest request) {
    dialogs::AlarmConfirmation asked{.request = std::move(request), .connection_name = {}, .initials = {}};
    if (const live::ConnSnapshot* row = snapshot.connection(asked.request.conn)) {
        asked.connection_name = row->name;
        asked.initials = row->initials;
        asked.color = row->color;
    } else {
        asked.connection_name = asked.request.conn;
        asked.initials = hvx_core::initials::initials(asked.connection_name);
    }
    return asked;
}

}  // namespace

}  // namespace opc_ui::alarms

namespace opc_ui::subscriptions {

void Flow::alarm_action(action::AlarmAction& alarm) {
    std::visit(hvx_core::overloaded{
                   [&](action::AlarmAction::Refresh& a) {
                       if (const auto sent = alarms::refresh_conditions(parts_.live, a.conn); !sent)
                           action::toast(parts_.app_requests, "ConditionRefresh was not sent", sent.error(),
                                         tessel_ui::icons::alert_triangle);
                   },
                   [&](action::AlarmAction::Request& a) {
                       const live::Guard guard = value_entry::connection_guard(parts_.live, a.request.conn);
                       if (value_entry::write_guard(guard, value_entry::Consent::NotAsked).answer == value_entry::GuardAnswer::Ask) {
                           parts_.dialog = alarms::confirmation(parts_.snapshot, std::move(a.request));
                           return;
                       }
                       alarms::send_condition_method(parts_.live, parts_.app_requests, a.request, value_entry::Consent::NotAsked);
                   },
                   [&](action::AlarmAction::Confirmed& a) {
                       alarms::send_condition_method(parts_.live, parts_.app_requests, a.request, value_entry::Consent::Confirmed);
                   },
               },
               alarm.step);
}

}  // namespace opc_ui::subscriptions
