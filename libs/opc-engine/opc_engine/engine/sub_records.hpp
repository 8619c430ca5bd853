// What a connection's record holds of its subscriptions: the data subscriptions with their
// monitored items, the event subscriptions, and the alarm state those deliver (the condition
// table and the event log). The subscription task, the delivery of notification messages and the
// alarm handling write them under the shared state's write lock; the window copies them.
#pragma once

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>
#include <opc_engine/wall_time.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace opc_engine::engine::shared {

// The codes the window relies on: 0 pending, 1 active, 2 failed.
enum class RecordState : std::uint32_t { Pending = 0, Active = 1, Failed = 2 };

struct HistoryPoint {
    std::int64_t time_ms = 0;  // since 1970
    double value = 0;
};

struct ItemState {
    ItemHandle handle;
    opc_core::NodeId node;
    std::string label;
    std::optional<std::string> own_name;  // the node's own name, kept when `label` is the display name asked for
    double sampling_ms = 0;
    std::uint32_t queue_size = 0;
    std::optional<double> revised_sampling_ms;       // set together with revised_queue_size
    std::optional<std::uint32_t> revised_queue_size;
    std::optional<std::uint32_t> server_item_id;
    RecordState state = RecordState::Pending;
    std::uint32_t status = 0;
    std::optional<opc_core::NodeId> data_type;
    std::deque<HistoryPoint> history;
    std::size_t history_limit = 600;
    std::uint64_t history_added = 0;  // samples ever added to `history`: those past a reader's last count are new
    opc_core::DataValue value;
    std::optional<std::chrono::steady_clock::time_point> last_overflow;
    std::uint64_t update_count = 0;
    std::uint64_t overflow_count = 0;
    std::array<std::uint32_t, 60> rate_buckets{};
    std::int64_t rate_second = std::numeric_limits<std::int64_t>::min();  // never
    std::uint64_t stamp = 0;

    static ItemState make(const ItemRequest& request, std::string label, std::uint64_t version);
};

// One notification message as the subscription's log keeps it.
struct MessageRecord {
    std::chrono::steady_clock::time_point received_mono;
    std::uint32_t sequence_number = 0;
    std::size_t values = 0;
    std::uint32_t overflows = 0;
    std::optional<std::uint32_t> status_change;
    bool republished = false;
};

struct SubState {
    SubId sub;
    double publishing_ms = 0;
    std::optional<std::uint32_t> requested_keep_alive_count;
    std::optional<std::uint32_t> requested_lifetime_count;
    std::uint32_t max_notifications_per_publish = 0;
    std::uint8_t priority = 0;
    bool publishing_enabled = true;
    std::optional<std::uint32_t> server_id;  // only while Active
    std::optional<double> revised_publishing_ms;
    std::optional<std::uint32_t> revised_keep_alive_count;
    std::optional<std::uint32_t> revised_lifetime_count;
    RecordState state = RecordState::Pending;
    std::uint32_t status = 0;
    std::vector<ItemState> items;
    std::unordered_map<ItemHandle, std::size_t> item_index;
    std::deque<MessageRecord> message_log;
    std::size_t message_log_limit = 10'000;
    std::optional<std::uint32_t> last_status_change;
    std::uint64_t republished_count = 0;
    std::uint64_t republish_failed_count = 0;
    std::uint64_t lost_count = 0;
    std::uint64_t stamp = 0;

    ItemState* item(ItemHandle handle);
    const ItemState* item(ItemHandle handle) const;
    void rebuild_index();
};

enum class RefreshKind : std::uint8_t { Idle = 0, Requested = 1, Running = 2, Done = 3, Refused = 4 };
struct RefreshState {
    RefreshKind kind = RefreshKind::Idle;
    std::uint64_t conditions = 0;  // Done: this subscription's conditions after the refresh
    std::uint32_t status = 0;      // Refused: the status of the failed or refused call
    friend bool operator==(const RefreshState&, const RefreshState&) = default;
};

struct EventSubState {
    SubId sub;
    opc_core::NodeId notifier;
    double publishing_ms = 0;
    std::vector<EventField> fields;
    std::vector<opc_core::NodeId> of_types;
    std::optional<double> revised_publishing_ms;
    std::optional<std::uint32_t> server_id;
    std::optional<std::uint32_t> server_item_id;
    std::vector<std::uint32_t> select_results;
    std::vector<EventField> accepted_fields;
    RecordState state = RecordState::Pending;
    std::uint32_t status = 0;
    RefreshState refresh;
    std::uint64_t event_count = 0;
};

struct ConditionState {
    opc_core::NodeId condition_id;
    opc_core::ByteString event_id;
    std::optional<opc_core::NodeId> event_type;
    std::optional<opc_core::NodeId> source_node;
    std::string source_name;
    std::string condition_name;
    std::string message;
    std::string comment;
    std::string client_user_id;
    std::optional<opc_core::NodeId> input_node;
    std::optional<double> high_limit;
    std::optional<opc_core::DateTime> time;
    std::uint16_t severity = 0;
    std::optional<bool> enabled;
    std::optional<bool> active;
    std::optional<bool> acked;
    std::optional<bool> confirmed;
    std::chrono::steady_clock::time_point received_mono;
    WallTime received_at;
    std::uint64_t stamp = 0;
    SubId sub;
};

enum class EventKind : std::uint8_t { Condition = 0, RefreshStart = 1, RefreshEnd = 2, Plain = 3 };

struct EventRecord {
    EventKind kind = EventKind::Plain;
    SubId sub;
    std::optional<opc_core::DateTime> time;
    opc_core::ByteString event_id;
    std::optional<opc_core::NodeId> event_type;
    std::optional<opc_core::NodeId> source_node;
    std::optional<opc_core::NodeId> condition_id;
    std::string source_name;
    std::string message;
    std::string comment;
    std::string client_user_id;
    std::uint16_t severity = 0;
    std::optional<bool> active;
    std::optional<bool> acked;
    std::optional<bool> confirmed;
    std::optional<bool> retain;
    std::chrono::steady_clock::time_point received_mono;
    WallTime received_at;
};

// The alarm state of one connection.
struct AlarmState {
    std::vector<ConditionState> conditions;
    std::size_t condition_limit = 10'000;
    std::deque<EventRecord> event_log;
    std::size_t event_log_limit = 2'000;
    std::map<SubId, std::set<opc_core::NodeId>> refresh_sets;  // refreshes under way
    std::uint64_t event_total = 0;
    std::uint64_t alarm_stamp = 0;
};

// The subscriptions and alarms part of a connection's record.
struct SubscriptionRecords {
    std::vector<SubState> subscriptions;  // in creation order
    std::optional<std::uint32_t> max_monitored_items_per_call;
    std::vector<EventSubState> event_subs;  // in creation order
    AlarmState alarms;

    SubState* subscription(SubId sub);
    const SubState* subscription(SubId sub) const;
    EventSubState* event_sub(SubId sub);
    const EventSubState* event_sub(SubId sub) const;
};

}  // namespace opc_engine::engine::shared
