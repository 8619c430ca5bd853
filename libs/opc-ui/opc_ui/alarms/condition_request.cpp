#include <opc_ui/alarms/condition_request.hpp>

#include <hvx_core/unicode_text.hpp>

#include <string>
#include <utility>

namespace opc_ui::alarms {

action::AlarmRequest condition_request(const live::ConditionRow& row, std::string_view conn, std::string_view comment,
                                       action::AlarmRequest::Method method) {
    action::AlarmRequest request;
    request.conn = std::string(conn);
    // The equipment it is about: one condition name ("HighLevel") may sit on every tank.
    request.subject = row.source_name.empty() ? row.condition_name : row.source_name;
    request.condition = row.condition_id;
    request.event_id = row.event_id;
    request.comment = std::string(hvx_core::unicode::trim(comment));
    request.method = method;
    // What the acknowledge dialog shows and, on a live plant, asks to be typed back.
    request.display_name = row.condition_name.empty() ? row.source_name : row.condition_name;
    request.message = row.message;
    return request;
}

void queue_condition_method(std::vector<UiAction>& actions, action::AlarmRequest request) {
    actions.emplace_back(action::AlarmAction{action::AlarmAction::Request{std::move(request)}});
}

}  // namespace opc_ui::alarms
