#include <opc_ui/alarms/condition_method.hpp>

#include <opc_engine/engine/command.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace opc_ui::alarms {

namespace engine = opc_engine::engine;

namespace {

void refuse(live::Requests& requests, std::string_view method, std::string reason) {
    requests.emplace_back(live::toast_request(live::ToastNotice{fmt::format("{} was not sent", method), std::move(reason),
                                                    std::string(tessel_ui::icons::alert_triangle)},
                                        live::ToastTone::None));
}

}  // namespace

std::string_view method_name(action::AlarmRequest::Method method) {
    return method == action::AlarmRequest::Method::Confirm ? "Confirm" : "Acknowledge";
}

void send_condition_method(live::LiveLink& live, live::Requests& requests, const action::AlarmRequest& request, value_entry::Consent consent) {
    const std::string_view method = method_name(request.method);
    if (!live.engine) return refuse(requests, method, "The engine is not running.");
    live::LiveEntry* entry = live.entry(request.conn);
    if (!entry) return refuse(requests, method, "That server is not connected.");
    // Checked here as well as where the question is asked: no caller sends past the guard.
    if (value_entry::GuardDecision guard = value_entry::write_guard(value_entry::connection_guard(live, request.conn), consent);
        guard.answer != value_entry::GuardAnswer::Allowed)
        return refuse(requests, method, std::move(guard.refusal));

    const opc_engine::RequestId id = live.engine->next_request_id();
    if (request.method == action::AlarmRequest::Method::Confirm)
        live.engine->send(engine::Confirm{entry->conn, id, request.condition, request.event_id, request.comment});
    else
        live.engine->send(engine::Acknowledge{entry->conn, id, request.condition, request.event_id, request.comment});
    entry->pending_actions.push_back(live::PendingAction{request.subject, std::string(method), id});
}

}  // namespace opc_ui::alarms
