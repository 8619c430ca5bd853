// A connection's alarm state as the alarms view, the explorer and the connection rows read it: the
// alarm event subscription, the current conditions and the event log, shared and immutable once
// built.
#pragma once

#include <opc_engine/engine/sub_records.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::live {

// A tri-state as the server reported it.
enum class TriState : std::uint8_t { False = 0, True = 1, NotReported = 2 };

struct FilterField {
    std::string field;
    std::string type;
    std::optional<std::string> status;  // the server's refusal of this clause
    friend bool operator==(const FilterField&, const FilterField&) = default;
};

// The alarm event subscription as the alarms view shows it.
struct AlarmSubscription {
    std::string notifier_label;  // "Server" for i=2253
    std::string notifier;
    std::vector<FilterField> filter_fields;
    std::vector<std::string> of_types;
    std::uint8_t state = 0;  // the engine's code 0 to 3; 2, the server's refusal, carries `state_text`
    std::string state_text;
    // ConditionRefresh, the engine's code 0 to 4: 3 carries `refresh_count`, 4 `refresh_text`.
    std::uint8_t refresh = 0;
    std::uint64_t refresh_count = 0;
    std::string refresh_text;
    std::uint32_t requested_ms = 0;
    std::uint32_t revised_ms = 0;
    opc_engine::SubId sub_id;
};

struct ConditionRow {
    std::optional<double> high_limit;
    std::string source_name;
    std::string condition_name;
    std::string message;
    std::string comment;
    std::string client_user_id;
    std::string source_node;  // empty without one
    std::string event_type;
    std::vector<std::uint8_t> event_id;
    std::optional<std::string> input_node;
    opc_core::NodeId condition_id;
    std::int64_t time_ms = 0;
    std::uint16_t severity = 0;
    TriState active = TriState::NotReported;
    TriState acked = TriState::NotReported;
    TriState confirmed = TriState::NotReported;
};

// What an event log row is besides an event: the bounds of a ConditionRefresh, or an event that
// named no type.
enum class EventMarker : std::uint8_t { Ordinary = 0, RefreshStart = 1, RefreshEnd = 2, NoEventType = 3 };

struct EventRow {
    std::string source_name;
    std::string message;
    std::string event_type;
    std::string state_text;
    std::int64_t time_ms = 0;
    std::uint16_t severity = 0;
    EventMarker marker = EventMarker::Ordinary;
};

struct AlarmsSnapshot {
    std::vector<ConditionRow> conditions;
    std::vector<std::shared_ptr<const EventRow>> events;  // newest first
    std::optional<AlarmSubscription> subscription;
    std::uint64_t events_received = 0;
    std::uint64_t event_limit = 0;
};
using SharedAlarms = std::shared_ptr<const AlarmsSnapshot>;

struct CachedAlarms;

// The alarm state of a connection's records, the one in `cached` while its version stands; when
// only events arrived, the event rows built before are shared and only the new ones are made.
// `cached` is replaced by the result.
SharedAlarms alarms_snapshot(CachedAlarms& cached, const opc_engine::engine::shared::SubscriptionRecords& subs);

// "Active · Acked by {user}" and the like; empty for a refresh marker.
std::string event_state_text(const opc_engine::engine::shared::EventRecord& event);

}  // namespace opc_ui::live
