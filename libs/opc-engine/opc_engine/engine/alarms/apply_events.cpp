/*
 * Folds a batch of event notifications into a connection's alarm state under one write lock. Each
 * event is read through a view that pairs its values with a field list, then classed as a
 * condition, a refresh marker or a plain event. Conditions update the table, while refresh markers
 * open and close a set of reported condition ids that decides which entries are out of date.
 * Whatever its class, the event is also counted and logged. A summary taken before and after the
 * batch decides whether the change is announced once the lock is released.
 */
#include <opc_engine/engine/alarms/apply_events.hpp>

#include <algorithm>

namespace opc_engine::engine::alarms {
namespace {

using opc_core::NodeId;
using opc_core::Value;

// Reads one event's values through the field list they line up with.
class EventView {
public:
    // Keeps references only, so both vectors must outlive the view. apply_events builds one per
    // event inside its loop.
    EventView(const std::vector<EventField>& fields, const std::vector<Value>& values) : fields_(fields), values_(values) {}

    template <class T>
    const T* get(EventField field) const {
        // Gives null when the field was not selected, the event has too few values, the value is
        // not a scalar or it holds another type. Callers therefore treat a value of the wrong type
        // like a missing one.
        const auto at = std::ranges::find(fields_, field);
        if (at == fields_.end()) return nullptr;
        const auto position = static_cast<std::size_t>(at - fields_.begin());
        if (position >= values_.size()) return nullptr;
        const auto* scalar = values_[position].scalar();
        return scalar ? std::get_if<T>(scalar) : nullptr;
    }
    // A missing, null or empty byte string all come back empty, so the caller cannot tell them
    // apart.
    opc_core::ByteString bytes(EventField field) const {
        const auto* value = get<opc_core::NullableByteString>(field);
        return value && *value ? **value : opc_core::ByteString{};
    }
    std::optional<NodeId> node(EventField field) const {
        const auto* value = get<NodeId>(field);
        // The null NodeId (namespace 0, id 0) counts as absent. Without this, an event with a null
        // ConditionId would be classed as a condition and stored under that id.
        if (!value || *value == NodeId{0, std::uint32_t{0}}) return std::nullopt;
        return *value;
    }
    // Takes the first of String, QualifiedName and LocalizedText that holds text, so one reader
    // serves fields of different types. Only the text of a LocalizedText is kept, not its locale.
    std::string text(EventField field) const {
        if (const auto* s = get<opc_core::NullableString>(field); s && *s) return **s;
        if (const auto* q = get<opc_core::QualifiedName>(field); q && q->name) return *q->name;
        if (const auto* l = get<opc_core::LocalizedText>(field); l && l->text) return *l->text;
        return {};
    }
    std::optional<bool> flag(EventField field) const {
        const auto* value = get<bool>(field);
        return value ? std::optional(*value) : std::nullopt;
    }
    // Accepts wider integers as long as they fit 16 bits: an Int32 of 700 gives 700, while -1 or
    // 70000 gives 0, the same as a missing severity.
    std::uint16_t severity() const {
        if (const auto* v = get<std::uint16_t>(EventField::Severity)) return *v;
        if (const auto* v = get<std::int32_t>(EventField::Severity); v && *v >= 0 && *v <= 65535)
            return static_cast<std::uint16_t>(*v);
        if (const auto* v = get<std::uint32_t>(EventField::Severity); v && *v <= 65535) return static_cast<std::uint16_t>(*v);
        return 0;
    }
    std::optional<double> high_limit() const {
        if (const auto* v = get<double>(EventField::HighLimit)) return *v;
        if (const auto* v = get<float>(EventField::HighLimit)) return static_cast<double>(*v);
        return std::nullopt;
    }
    std::optional<opc_core::DateTime> time() const {
        const auto* value = get<opc_core::DateTime>(EventField::Time);
        return value ? std::optional(*value) : std::nullopt;
    }

private:
    const std::vector<EventField>& fields_;
    const std::vector<Value>& values_;
};

// The counts whose change is worth a wake-up even when nobody is watching the connection.
struct Summary {
    std::size_t conditions = 0;
    std::size_t active = 0;
    std::size_t unacked = 0;
    friend bool operator==(const Summary&, const Summary&) = default;
};

Summary summary_of(const shared::AlarmState& alarms) {
    Summary out{alarms.conditions.size(), 0, 0};
    for (const auto& c : alarms.conditions) {
        // Both states are optional, and an unknown one equals neither true nor false, so it adds
        // to neither count.
        if (c.active == true) ++out.active;
        if (c.acked == false) ++out.unacked;
    }
    return out;
}

// The fields a condition's state and an event log record both keep, read the same way for both.
template <class Record>
void fill_shared_fields(Record& r, const EventView& event, SubId sub, const BatchClock& clock) {
    // Record must have these member names; that is all that ties ConditionState and EventRecord
    // together here.
    r.sub = sub;
    r.time = event.time();
    r.event_id = event.bytes(EventField::EventId);
    r.event_type = event.node(EventField::EventType);
    r.source_node = event.node(EventField::SourceNode);
    r.source_name = event.text(EventField::SourceName);
    r.message = event.text(EventField::Message);
    r.comment = event.text(EventField::Comment);
    r.client_user_id = event.text(EventField::ClientUserId);
    r.severity = event.severity();
    r.active = event.flag(EventField::ActiveState);
    r.acked = event.flag(EventField::AckedState);
    r.confirmed = event.flag(EventField::ConfirmedState);
    // The monotonic time orders evictions in store_condition, where a change of the wall clock
    // must not matter.
    r.received_mono = clock.mono;
    r.received_at = clock.wall;
}

shared::ConditionState condition_of(const EventView& event, const NodeId& condition_id, SubId sub,
                                    const BatchClock& clock, std::uint64_t version) {
    shared::ConditionState c;
    fill_shared_fields(c, event, sub, clock);
    c.condition_id = condition_id;
    c.condition_name = event.text(EventField::ConditionName);
    c.input_node = event.node(EventField::InputNode);
    c.high_limit = event.high_limit();
    c.enabled = event.flag(EventField::EnabledState);
    c.stamp = version;
    return c;
}

shared::EventRecord record_of(const EventView& event, shared::EventKind kind, SubId sub, const BatchClock& clock) {
    shared::EventRecord r;
    fill_shared_fields(r, event, sub, clock);
    r.kind = kind;
    r.condition_id = event.node(EventField::ConditionId);
    r.retain = event.flag(EventField::Retain);
    return r;
}

void store_condition(shared::AlarmState& alarms, shared::ConditionState condition) {
    auto& table = alarms.conditions;
    // A known condition is replaced where it stands, so the table keeps one entry per id and an
    // update evicts nothing, even when the table is full.
    const auto known = std::ranges::find(table, condition.condition_id, &shared::ConditionState::condition_id);
    if (known != table.end()) {
        *known = std::move(condition);
        return;
    }
    // The check for an empty table matters with a limit of 0: min_element would return end, which
    // must not be erased.
    if (!table.empty() && table.size() >= alarms.condition_limit) {
        const auto oldest = std::ranges::min_element(table, {}, &shared::ConditionState::received_mono);
        table.erase(oldest);
    }
    table.push_back(std::move(condition));
}

// Does nothing if the subscription is no longer in the record.
void set_refresh(shared::ConnRecord& record, SubId sub, shared::RefreshState state) {
    if (auto* event_sub = record.subs.event_sub(sub)) event_sub->refresh = state;
}

}  // namespace

void apply_events(shared::Shared& shared, ConnId conn, SubId sub, const std::vector<EventField>& requested,
                  const std::vector<EventField>& accepted, const EventBatch& batch, BatchClock clock) {
    bool summary_changed = false;
    shared.write_quietly([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        // The connection may be gone by the time the batch arrives; the batch is then dropped.
        if (!record) return;
        auto& alarms = record->subs.alarms;
        const auto before = summary_of(alarms);
        for (const auto& values : batch) {
            // The number of values tells which list they follow. With 20 fields requested and 18
            // accepted, an event of 18 values is read by the accepted list. Picking the wrong list
            // would shift values onto other fields.
            const auto& fields = values.size() == requested.size() ? requested : accepted;
            const EventView event(fields, values);
            const auto type = event.node(EventField::EventType);
            const auto condition_id = event.node(EventField::ConditionId);
            shared::EventKind kind = condition_id ? shared::EventKind::Condition : shared::EventKind::Plain;
            // The event type overrides the class taken from ConditionId, so a refresh marker never
            // enters the condition table.
            if (type == NodeId{0, refresh_start_event_type}) kind = shared::EventKind::RefreshStart;
            else if (type == NodeId{0, refresh_end_event_type}) kind = shared::EventKind::RefreshEnd;
            switch (kind) {
            case shared::EventKind::Condition: {
                // A set exists only between the start and end markers. The id is noted before
                // Retain is looked at, and outside a refresh nothing is collected.
                if (const auto set = alarms.refresh_sets.find(sub); set != alarms.refresh_sets.end())
                    set->second.insert(*condition_id);
                // Only an explicit false removes the condition; a missing Retain keeps it.
                if (event.flag(EventField::Retain) == false)
                    std::erase_if(alarms.conditions, [&](const auto& c) { return c.condition_id == *condition_id; });
                else
                    store_condition(alarms, condition_of(event, *condition_id, sub, clock, version));
                break;
            }
            case shared::EventKind::RefreshStart:
                set_refresh(*record, sub, {shared::RefreshKind::Running, 0, 0});
                // Starts from an empty set, which also discards what an unfinished earlier refresh
                // had collected.
                alarms.refresh_sets[sub] = {};
                break;
            case shared::EventKind::RefreshEnd: {
                std::set<NodeId> reported;
                if (const auto set = alarms.refresh_sets.find(sub); set != alarms.refresh_sets.end()) {
                    reported = std::move(set->second);
                    alarms.refresh_sets.erase(set);
                }
                // Drops what the server did not report again. If this subscription holds A, B and
                // C and the refresh named A and C, B goes and the count below is 2. Conditions of
                // other subscriptions stay.
                std::erase_if(alarms.conditions,
                              [&](const auto& c) { return c.sub == sub && !reported.contains(c.condition_id); });
                const auto left = std::ranges::count(alarms.conditions, sub, &shared::ConditionState::sub);
                set_refresh(*record, sub, {shared::RefreshKind::Done, static_cast<std::uint64_t>(left), 0});
                break;
            }
            case shared::EventKind::Plain: break;
            }
            if (auto* event_sub = record->subs.event_sub(sub)) ++event_sub->event_count;
            // The check for an empty log keeps a limit of 0 from popping an empty queue. The total
            // below goes on counting after old records have left.
            if (!alarms.event_log.empty() && alarms.event_log.size() >= alarms.event_log_limit) alarms.event_log.pop_front();
            alarms.event_log.push_back(record_of(event, kind, sub, clock));
            ++alarms.event_total;
        }
        alarms.alarm_stamp = version;
        record->stamp = version;
        // Compares the ends of the batch only: an alarm that goes active and inactive again within
        // it leaves the summary unchanged.
        summary_changed = summary_of(alarms) != before;
    });
    // A watched connection is announced even when only its log grew.
    if (summary_changed || shared.focus.shows_alarms(conn)) shared.notify_change();
}

}  // namespace opc_engine::engine::alarms
