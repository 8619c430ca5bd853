#include <opc_engine/engine/alarms/event_fields.hpp>

#include <opc_engine/engine/alarms/condition_type.hpp>

#include <ua/client/event_filter.hpp>

namespace opc_engine::engine::alarms {
namespace {

constexpr std::uint32_t base_event_type = 2041;
constexpr std::uint32_t acknowledgeable_condition_type = 2881;
constexpr std::uint32_t alarm_condition_type = 2915;
constexpr std::uint32_t limit_alarm_type = 2955;

}  // namespace

ua::wire::SimpleAttributeOperand select_clause(EventField field) {
    using ua::client::select_field;
    switch (field) {
    case EventField::EventId: return select_field(base_event_type, {"EventId"});
    case EventField::EventType: return select_field(base_event_type, {"EventType"});
    case EventField::SourceNode: return select_field(base_event_type, {"SourceNode"});
    case EventField::SourceName: return select_field(base_event_type, {"SourceName"});
    case EventField::Time: return select_field(base_event_type, {"Time"});
    case EventField::ReceiveTime: return select_field(base_event_type, {"ReceiveTime"});
    case EventField::Message: return select_field(base_event_type, {"Message"});
    case EventField::Severity: return select_field(base_event_type, {"Severity"});
    case EventField::ConditionId: return ua::client::condition_id_field();
    case EventField::ConditionName: return select_field(condition_type, {"ConditionName"});
    case EventField::Retain: return select_field(condition_type, {"Retain"});
    case EventField::EnabledState: return select_field(condition_type, {"EnabledState", "Id"});
    case EventField::ActiveState: return select_field(alarm_condition_type, {"ActiveState", "Id"});
    case EventField::AckedState: return select_field(acknowledgeable_condition_type, {"AckedState", "Id"});
    case EventField::ConfirmedState: return select_field(acknowledgeable_condition_type, {"ConfirmedState", "Id"});
    case EventField::Comment: return select_field(condition_type, {"Comment"});
    case EventField::ClientUserId: return select_field(condition_type, {"ClientUserId"});
    case EventField::InputNode: return select_field(alarm_condition_type, {"InputNode"});
    case EventField::HighLimit: return select_field(limit_alarm_type, {"HighLimit"});
    }
    return select_field(base_event_type, {"EventId"});
}

void of_type_filter(std::vector<ua::wire::ContentFilterElement>& elements, std::span<const opc_core::NodeId> types) {
    ua::client::append_of_types(elements, types);
}

ua::wire::EventFilter event_filter(const EventFilter& filter) {
    std::vector<ua::wire::SimpleAttributeOperand> select;
    select.reserve(filter.fields.size());
    for (const auto field : filter.fields) select.push_back(select_clause(field));
    return ua::client::make_event_filter(std::move(select), filter.of_types);
}

std::vector<EventField> accepted_fields(const std::vector<EventField>& fields, const std::vector<std::uint32_t>& results) {
    std::vector<EventField> out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i >= results.size() || !opc_core::is_bad(results[i])) out.push_back(fields[i]);
    return out;
}

}  // namespace opc_engine::engine::alarms
