// The alarms snapshot of a connection built from hand-filled engine alarm state: its reuse, the
// event rows shared when only new events arrived, the condition and event rows and the filter.
#include "live_fixture.hpp"

#include <opc_ui/live/alarm_rows.hpp>

#include <gtest/gtest.h>

namespace {

namespace shared = opc_engine::engine::shared;
namespace live = opc_ui::live;
using opc_engine::SubId;
using opc_engine::engine::EventField;
using opc_ui_test::LiveFixture;
using opc_ui_test::saved;

// Shared by event_record() and AlarmState, so the events belong to the subscription that the state
// holds.
constexpr SubId alarm_sub{5};

// A condition event of type i=2915, the standard AlarmConditionType. It sets neither the event's
// time nor the receive time; the test of the times fills those in itself.
shared::EventRecord event_record(std::uint16_t severity, std::string message) {
    shared::EventRecord e;
    e.kind = shared::EventKind::Condition;
    e.event_type = opc_core::NodeId{0, std::uint32_t{2915}};
    e.severity = severity;
    e.message = std::move(message);
    e.sub = alarm_sub;
    return e;
}

// Engine alarm state with an event subscription and a log that receives events as the engine does.
struct AlarmState {
    // `cached` lives as long as the state and goes into each build(), which is what lets a later
    // snapshot reuse an earlier one or its rows.
    shared::SubscriptionRecords subs;
    live::CachedAlarms cached;

    // Adds one active subscription on the Server object (i=2253). receive() counts on entry 0, so
    // it must not be called once the subscriptions are cleared.
    AlarmState() {
        shared::EventSubState sub;
        sub.sub = alarm_sub;
        sub.notifier = opc_core::NodeId{0, std::uint32_t{2253}};
        sub.publishing_ms = 500;
        sub.state = shared::RecordState::Active;
        subs.event_subs.push_back(sub);
    }
    // On a full log the oldest event goes before the new one is added, so the size stays at the
    // limit while `event_total` keeps rising. The stamp goes up last; without it build() would
    // return the snapshot it already has.
    void receive(std::uint16_t severity, std::string message) {
        auto& alarms = subs.alarms;
        if (alarms.event_log.size() >= alarms.event_log_limit) alarms.event_log.pop_front();
        alarms.event_log.push_back(event_record(severity, std::move(message)));
        ++alarms.event_total;
        ++subs.event_subs[0].event_count;
        ++alarms.alarm_stamp;
    }
    live::SharedAlarms build() { return live::alarms_snapshot(cached, subs); }
};

std::vector<std::string> messages(const live::AlarmsSnapshot& snapshot) {
    std::vector<std::string> out;
    for (const auto& e : snapshot.events) out.push_back(e->message);
    return out;
}

// The comparisons are between shared pointers, so equal means the same object and not just the
// same content.
TEST(AlarmRows, AnUnchangedStateSharesTheSnapshot) {
    AlarmState state;
    state.receive(500, "one");
    const auto first = state.build();
    EXPECT_EQ(state.build(), first);
    // Changes the state on purpose without raising the stamp: the snapshot depends on the stamp,
    // and the new condition appears only after the increment below.
    state.subs.alarms.conditions.push_back({});
    EXPECT_EQ(state.build(), first) << "the version did not move";
    ++state.subs.alarms.alarm_stamp;
    const auto second = state.build();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->conditions.size(), 1u);
    // Raising the stamp gave a new snapshot, but no event arrived in between, so the row object is
    // taken over from the first one.
    EXPECT_EQ(second->events.at(0), first->events.at(0)) << "the event row is shared";
}

TEST(AlarmRows, NewEventsOnAFullLogComeFirstAndTheOldestStoredRowsGo) {
    AlarmState state;
    state.subs.alarms.event_log_limit = 1000;
    // Fills the log exactly to its limit, from "old 0" to "old 999", so each of the three later
    // events pushes one out.
    for (int i = 0; i < 1000; ++i) state.receive(100, "old " + std::to_string(i));
    const auto before = state.build();
    ASSERT_EQ(before->events.size(), 1000u);
    EXPECT_EQ(before->events.front()->message, "old 999") << "newest first";
    state.receive(700, "new 0");
    state.receive(700, "new 1");
    state.receive(700, "new 2");
    const auto after = state.build();
    ASSERT_EQ(after->events.size(), 1000u);
    const auto got = messages(*after);
    EXPECT_EQ(std::vector(got.begin(), got.begin() + 4),
              (std::vector<std::string>{"new 2", "new 1", "new 0", "old 999"}));
    // The old rows move down by three and stay the same objects: row 3 is the former row 0 ("old
    // 999") and row 999 the former row 996 ("old 3"). "old 0" to "old 2" are gone.
    for (std::size_t i = 3; i < 1000; ++i) ASSERT_EQ(after->events[i], before->events[i - 3]) << i;
    // Counts what was received, not what is stored: 1000 + 3, while the log still holds 1000.
    EXPECT_EQ(after->events_received, 1003u);
    EXPECT_EQ(after->event_limit, 1000u);
}

// New events are told by how far the total has risen. When it falls, here from 2 to 1, that
// difference means nothing and no old row may be reused, even though the messages are the same.
TEST(AlarmRows, ALowerEngineTotalRebuildsEveryRow) {
    AlarmState state;
    state.receive(100, "a");
    state.receive(100, "b");
    const auto before = state.build();
    state.subs.alarms.event_total = 1;  // a new record of the connection
    ++state.subs.alarms.alarm_stamp;
    const auto after = state.build();
    EXPECT_EQ(messages(*after), (std::vector<std::string>{"b", "a"}));
    // `before` still holds the old rows, so their addresses cannot be used again and different
    // pointers do mean new rows.
    EXPECT_NE(after->events[0], before->events[0]);
    EXPECT_NE(after->events[1], before->events[1]);
}

// Parts that are not reported are left out, and the user name appears only behind "Acked". A
// confirmed state of false adds no text. The markers for the start and end of a refresh get no
// text even when their state fields are set.
TEST(AlarmRows, StateTextOfAnEvent) {
    struct Case {
        std::optional<bool> active, acked, confirmed;
        std::string user;
        shared::EventKind kind;
        std::string text;
    } cases[] = {
        {true, true, std::nullopt, "operator", shared::EventKind::Condition, "Active · Acked by operator"},
        {true, true, std::nullopt, "", shared::EventKind::Condition, "Active · Acked"},
        {false, false, std::nullopt, "", shared::EventKind::Condition, "Inactive · Unacked"},
        {false, true, true, "", shared::EventKind::Condition, "Inactive · Acked · Confirmed"},
        {std::nullopt, std::nullopt, false, "", shared::EventKind::Condition, ""},
        {true, false, std::nullopt, "", shared::EventKind::RefreshStart, ""},
        {true, false, std::nullopt, "", shared::EventKind::RefreshEnd, ""},
    };
    for (const auto& c : cases) {
        auto e = event_record(1, "m");
        e.active = c.active;
        e.acked = c.acked;
        e.confirmed = c.confirmed;
        e.client_user_id = c.user;
        e.kind = c.kind;
        EXPECT_EQ(live::event_state_text(e), c.text) << c.text;
    }
}

TEST(AlarmRows, EventMarkersAndTimes) {
    AlarmState state;
    state.receive(1, "plain");
    auto& log = state.subs.alarms.event_log;
    // An OPC UA time counts steps of 100 ns from the year 1601. The sum moves the Unix
    // milliseconds to that start, times 10'000 steps per millisecond; the extra 5 steps are half a
    // microsecond and must be dropped, leaving 1'766'000'000'123.
    log[0].time = opc_core::DateTime{(1'766'000'000'123 + 11'644'473'600'000) * 10'000 + 5};
    log[0].kind = shared::EventKind::Plain;
    auto start = event_record(0, "start");
    start.kind = shared::EventKind::RefreshStart;
    // Seconds and nanoseconds: 250'000'000 ns are 250 ms, so the expected time ends in 1'250.
    start.received_at = {1'766'000'001, 250'000'000};
    log.push_back(start);
    auto untyped = event_record(0, "untyped");
    untyped.event_type.reset();
    // A time of 0 counts as not set, so the receive time is used. That lies 5 s before 1970 and is
    // raised to 0 instead of turning negative.
    untyped.time = opc_core::DateTime{0};
    untyped.received_at = {-5, 0};
    log.push_back(untyped);
    // Two events went into the log directly and not through receive(), so the total is set by hand
    // to match its three entries.
    state.subs.alarms.event_total = 3;
    const auto snapshot = state.build();
    ASSERT_EQ(snapshot->events.size(), 3u);
    // The snapshot is newest first, the reverse of the log: row 2 is log entry 0.
    EXPECT_EQ(snapshot->events[2]->marker, opc_ui::live::EventMarker::Ordinary);
    EXPECT_EQ(snapshot->events[2]->event_type, "AlarmConditionType");
    EXPECT_EQ(snapshot->events[2]->time_ms, 1'766'000'000'123);
    EXPECT_EQ(snapshot->events[1]->marker, opc_ui::live::EventMarker::RefreshStart);
    EXPECT_EQ(snapshot->events[1]->time_ms, 1'766'000'001'250) << "the receive time without a Time";
    EXPECT_EQ(snapshot->events[0]->marker, opc_ui::live::EventMarker::NoEventType);
    EXPECT_EQ(snapshot->events[0]->time_ms, 0) << "a Time of 0 and a receive time before 1970";
}

TEST(AlarmRows, TheSubscriptionWithItsFilterAndRefresh) {
    AlarmState state;
    state.subs.event_subs.reserve(2);  // `sub` stays valid when the second is added
    auto& sub = state.subs.event_subs[0];
    sub.fields = {EventField::EventId, EventField::AckedState, EventField::HighLimit};
    // Results belong to the fields by position. The first is good, the second is Bad_TypeMismatch,
    // and the third field has no result, which reads as no error.
    sub.select_results = {0, 0x80740000};
    // The standard type is shown by its name, the type from namespace 3 by its node id text.
    sub.of_types = {opc_core::NodeId{0, std::uint32_t{2915}}, opc_core::NodeId{3, std::string("PumpAlarmType")}};
    // Rounded to whole milliseconds for display: 999.5 becomes 1000.
    sub.revised_publishing_ms = 999.5;
    sub.refresh = {shared::RefreshKind::Done, 4, 0};
    // Copied before receive() runs, with a count of 7 of its own. The event below raises the first
    // subscription to 1, which gives the total of 8, while the details shown are still those of
    // the first.
    auto second = sub;
    second.sub = SubId{6};
    second.event_count = 7;
    state.subs.event_subs.push_back(second);
    state.receive(1, "one");
    // The reference points into a snapshot that `cached` keeps alive. It holds until the next
    // build() with a new stamp, and `got` is not used after that.
    const auto& got = *state.build()->subscription;
    EXPECT_EQ(got.notifier_label, "Server");
    EXPECT_EQ(got.notifier, "i=2253");
    EXPECT_EQ(got.filter_fields, (std::vector<live::FilterField>{
                                     {"EventId", "BaseEventType", std::nullopt},
                                     {"AckedState/Id", "AcknowledgeableConditionType", "Bad_TypeMismatch"},
                                     {"HighLimit", "LimitAlarmType", std::nullopt},
                                 }));
    EXPECT_EQ(got.of_types, (std::vector<std::string>{"AlarmConditionType", "ns=3;s=PumpAlarmType"}));
    EXPECT_EQ(got.state, 1);
    EXPECT_EQ(got.refresh, 3);
    EXPECT_EQ(got.refresh_count, 4u);
    EXPECT_EQ(got.requested_ms, 500u);
    EXPECT_EQ(got.revised_ms, 1000u);
    EXPECT_EQ(got.sub_id, alarm_sub);
    EXPECT_EQ(state.build()->events_received, 8u) << "every alarm subscription's events";

    sub.state = shared::RecordState::Failed;
    sub.status = 0x80740000;
    sub.refresh = {shared::RefreshKind::Refused, 0, 0x80340000};
    sub.notifier = opc_core::NodeId{2, std::string("Plant")};
    // The edits through `sub` above become visible only with a new stamp.
    ++state.subs.alarms.alarm_stamp;
    const auto& failed = *state.build()->subscription;
    // A notifier outside the known names is shown by its node id, unlike "Server" above.
    EXPECT_EQ(failed.notifier_label, "ns=2;s=Plant");
    EXPECT_EQ(failed.state, 2);
    EXPECT_EQ(failed.state_text, "Bad_TypeMismatch");
    EXPECT_EQ(failed.refresh, 4);
    EXPECT_EQ(failed.refresh_text, "Bad_NodeIdUnknown");

    state.subs.event_subs.clear();
    ++state.subs.alarms.alarm_stamp;
    EXPECT_FALSE(state.build()->subscription.has_value());
}

// Goes the whole way through the live store: a saved profile, a started connection, its engine
// record and a refresh. The 7 in start() and record() must be the same.
TEST(AlarmRows, ConditionRowsKeepTheEngineOrderAndCountTheUnacked) {
    LiveFixture f;
    f.live.store.profiles.push_back(saved("p1", "Plant"));
    f.start("p1", 7, shared::ConnState::Connected);
    const auto condition = [](std::uint16_t severity, std::optional<bool> acked, std::string name) {
        shared::ConditionState c;
        // The name is copied into the node id first and moved from afterwards; the other way
        // round, the id would be built from a moved-from string.
        c.condition_id = opc_core::NodeId{2, name};
        c.condition_name = std::move(name);
        c.severity = severity;
        c.acked = acked;
        c.active = true;
        c.source_node = opc_core::NodeId{2, std::string("T301")};
        c.event_id = {1, 2, 3};
        c.high_limit = 8.5;
        return c;
    };
    f.record(7, [&](shared::ConnRecord& r) {
        AlarmState state;
        r.subs.event_subs = state.subs.event_subs;
        // The severities 300, 900, 600, 800 are in no order, so sorting by severity would change
        // the names checked below. "Low" and "Hot" are the two reported as not acked.
        r.subs.alarms.conditions = {condition(300, false, "Low"), condition(900, true, "High"),
                                    condition(600, std::nullopt, "Odd"), condition(800, false, "Hot")};
        r.subs.alarms.alarm_stamp = 1;
    });
    const auto& row = *f.refresh().connection("p1");
    std::vector<std::string> names;
    for (const auto& c : row.alarms->conditions) names.push_back(c.condition_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Low", "High", "Odd", "Hot"}));
    EXPECT_EQ(row.unacked_conditions, 2u) << "an acked state not reported counts neither way";
    const auto& low = row.alarms->conditions[0];
    EXPECT_EQ(low.source_node, "ns=2;s=T301");
    EXPECT_EQ(low.event_id, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(low.high_limit, 8.5);
    EXPECT_EQ(low.active, live::TriState::True);
    EXPECT_EQ(row.alarms->conditions[2].acked, live::TriState::NotReported);
    // The event subscription appears among the connection's ordinary subscriptions, with a fixed
    // name and marked as events.
    ASSERT_EQ(row.subscriptions.size(), 1u);
    EXPECT_EQ(row.subscriptions[0].name, "Alarms");
    EXPECT_EQ(row.subscriptions[0].is_events, 1);
}

}  // namespace
