#include <opc_ui/live/alarm_rows.hpp>

#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/subscriptions/rows.hpp>
#include <opc_ui/live/text.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/text.hpp>
#include <opc_core/value.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <array>
#include <string_view>
#include <utility>

namespace opc_ui::live {

using opc_core::codec::text::unix_ms_of_ticks;
namespace shared = opc_engine::engine::shared;

namespace {

constexpr std::uint32_t server_object = 2253;

// The field and the type declaring it, by the engine's clause order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> clause_names{{
    {"EventId", "BaseEventType"},
    {"EventType", "BaseEventType"},
    {"SourceNode", "BaseEventType"},
    {"SourceName", "BaseEventType"},
    {"Time", "BaseEventType"},
    {"ReceiveTime", "BaseEventType"},
    {"Message", "BaseEventType"},
    {"Severity", "BaseEventType"},
    {"ConditionId", "ConditionType"},
    {"ConditionName", "ConditionType"},
    {"Retain", "ConditionType"},
    {"EnabledState/Id", "ConditionType"},
    {"ActiveState/Id", "AlarmConditionType"},
    {"AckedState/Id", "AcknowledgeableConditionType"},
    {"ConfirmedState/Id", "AcknowledgeableConditionType"},
    {"Comment", "ConditionType"},
    {"ClientUserId", "ConditionType"},
    {"InputNode", "AlarmConditionType"},
    {"HighLimit", "LimitAlarmType"},
}};

std::string status_text(std::uint32_t status) { return opc_core::codec::text::status_code_text(status).str(); }

TriState tri(const std::optional<bool>& flag) {
    if (!flag) return TriState::NotReported;
    return *flag ? TriState::True : TriState::False;
}

// The event's Time when it carried one after 1601, else when it was received.
std::int64_t event_ms(const std::optional<opc_core::DateTime>& time, const opc_engine::WallTime& received) {
    if (time && time->ticks > 0) return unix_ms_of_ticks(time->ticks);
    return received.seconds < 0 ? 0 : received.seconds * 1000 + received.nanos / 1'000'000;
}

std::string node_text(const std::optional<opc_core::NodeId>& node) {
    return node ? opc_core::nodeid::text::node_id_text(*node) : std::string();
}

FilterField filter_field(opc_engine::engine::EventField field, const std::vector<std::uint32_t>& results,
                         std::size_t index) {
    const auto& [name, type] = clause_names[static_cast<std::size_t>(field)];
    FilterField out{std::string(name), std::string(type), std::nullopt};
    if (index < results.size() && opc_core::is_bad(results[index])) out.status = status_text(results[index]);
    return out;
}

AlarmSubscription subscription_of(const shared::EventSubState& sub) {
    AlarmSubscription out;
    out.notifier = opc_core::nodeid::text::node_id_text(sub.notifier);
    out.notifier_label = sub.notifier == opc_core::NodeId{0, server_object} ? std::string("Server") : out.notifier;
    for (std::size_t i = 0; i < sub.fields.size(); ++i)
        out.filter_fields.push_back(filter_field(sub.fields[i], sub.select_results, i));
    for (const auto& type : sub.of_types) out.of_types.push_back(event_type_name(type));
    out.state = static_cast<std::uint8_t>(sub.state);
    if (sub.state == shared::RecordState::Failed) out.state_text = status_text(sub.status);
    out.refresh = static_cast<std::uint8_t>(sub.refresh.kind);
    if (sub.refresh.kind == shared::RefreshKind::Done) out.refresh_count = sub.refresh.conditions;
    if (sub.refresh.kind == shared::RefreshKind::Refused) out.refresh_text = status_text(sub.refresh.status);
    out.requested_ms = whole_ms(sub.publishing_ms);
    out.revised_ms = whole_ms(sub.revised_publishing_ms.value_or(sub.publishing_ms));
    out.sub_id = sub.sub;
    return out;
}

ConditionRow condition_row(const shared::ConditionState& c) {
    ConditionRow row;
    row.high_limit = c.high_limit;
    row.source_name = c.source_name;
    row.condition_name = c.condition_name;
    row.message = c.message;
    row.comment = c.comment;
    row.client_user_id = c.client_user_id;
    row.source_node = node_text(c.source_node);
    if (c.event_type) row.event_type = event_type_name(*c.event_type);
    row.event_id.assign(c.event_id.begin(), c.event_id.end());
    if (c.input_node) row.input_node = opc_core::nodeid::text::node_id_text(*c.input_node);
    row.condition_id = c.condition_id;
    row.time_ms = event_ms(c.time, c.received_at);
    row.severity = c.severity;
    row.active = tri(c.active);
    row.acked = tri(c.acked);
    row.confirmed = tri(c.confirmed);
    return row;
}

EventMarker marker_of(const shared::EventRecord& event) {
    if (event.kind == shared::EventKind::RefreshStart) return EventMarker::RefreshStart;
    if (event.kind == shared::EventKind::RefreshEnd) return EventMarker::RefreshEnd;
    return event.event_type ? EventMarker::Ordinary : EventMarker::NoEventType;
}

std::shared_ptr<const EventRow> event_row(const shared::EventRecord& event) {
    auto row = std::make_shared<EventRow>();
    row->source_name = event.source_name;
    row->message = event.message;
    if (event.event_type) row->event_type = event_type_name(*event.event_type);
    row->state_text = event_state_text(event);
    row->time_ms = event_ms(event.time, event.received_at);
    row->severity = event.severity;
    row->marker = marker_of(event);
    return row;
}

// The newest `count` events of the log, newest first.
void add_newest(std::vector<std::shared_ptr<const EventRow>>& rows, const std::deque<shared::EventRecord>& log,
                std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) rows.push_back(event_row(log[log.size() - 1 - i]));
}

std::vector<std::shared_ptr<const EventRow>> event_rows(const CachedAlarms& cached, const shared::AlarmState& alarms) {
    const auto& log = alarms.event_log;
    std::vector<std::shared_ptr<const EventRow>> rows;
    const AlarmsSnapshot* before = cached.alarms.get();
    const bool incremental =
        before && alarms.event_total >= cached.events_received &&
        before->events.size() == std::min<std::uint64_t>(before->event_limit, cached.events_received);
    if (!incremental) {
        rows.reserve(log.size());
        add_newest(rows, log, log.size());
        return rows;
    }
    const std::size_t added =
        static_cast<std::size_t>(std::min<std::uint64_t>(alarms.event_total - cached.events_received, log.size()));
    const std::size_t total = std::min(log.size(), before->events.size() + added);
    rows.reserve(total);
    add_newest(rows, log, added);
    for (std::size_t i = 0; rows.size() < total; ++i) rows.push_back(before->events[i]);
    return rows;
}

}  // namespace

std::string event_state_text(const shared::EventRecord& event) {
    if (marker_of(event) != EventMarker::Ordinary) return {};
    std::vector<std::string> words;
    if (event.active) words.push_back(*event.active ? "Active" : "Inactive");
    if (event.acked)
        words.push_back(!*event.acked                 ? "Unacked"
                        : event.client_user_id.empty() ? "Acked"
                                                       : "Acked by " + event.client_user_id);
    if (event.confirmed.value_or(false)) words.push_back("Confirmed");
    std::string out;
    for (const auto& word : words) out += (out.empty() ? "" : " · ") + word;
    return out;
}

SharedAlarms alarms_snapshot(CachedAlarms& cached, const shared::SubscriptionRecords& subs) {
    const shared::AlarmState& alarms = subs.alarms;
    if (cached.alarms && cached.alarms_version == alarms.alarm_stamp) return cached.alarms;
    AlarmsSnapshot next;
    next.events = event_rows(cached, alarms);
    if (!subs.event_subs.empty()) next.subscription = subscription_of(subs.event_subs.front());
    next.conditions.reserve(alarms.conditions.size());
    for (const auto& condition : alarms.conditions) next.conditions.push_back(condition_row(condition));
    for (const auto& sub : subs.event_subs) next.events_received += sub.event_count;
    next.event_limit = alarms.event_log_limit;
    cached = CachedAlarms{std::make_shared<const AlarmsSnapshot>(std::move(next)), alarms.alarm_stamp,
                          alarms.event_total};
    return cached.alarms;
}

}  // namespace opc_ui::live
