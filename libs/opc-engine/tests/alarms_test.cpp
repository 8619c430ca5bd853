// Events into the alarm state: the condition table and its refresh bookkeeping, the event log's
// bound, the field lists a server's answer lines up with, and the event filter's verdict.
#include <opc_engine/engine/alarms/apply_events.hpp>
#include <opc_engine/engine/alarms/event_fields.hpp>
#include <opc_engine/engine/alarms/event_sink.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine;
using namespace std::chrono_literals;
using namespace opc_engine::engine;
using namespace opc_engine::engine::shared;
using alarms::EventBatch;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

constexpr ConnId conn{1};
constexpr SubId sub_a{1};
constexpr SubId sub_b{2};

const std::vector<EventField> fields{EventField::EventId,     EventField::EventType,   EventField::ConditionId,
                                     EventField::Message,     EventField::Severity,    EventField::Retain,
                                     EventField::ActiveState, EventField::AckedState,  EventField::HighLimit};
const std::vector<EventField> without_high_limit(fields.begin(), fields.end() - 1);

Value v(Variant x) { return Value{std::move(x)}; }

struct Event {
    std::uint32_t condition = 0;  // 0: none
    std::string message = "m";
    std::optional<bool> retain = true;
    std::optional<bool> active = true;
    std::optional<bool> acked = false;
    Value severity = v(Variant{std::uint16_t{500}});
    std::uint32_t type = 9341;
    bool high_limit = true;

    std::vector<Value> values() const {
        std::vector<Value> out{v(Variant{opc_core::NullableByteString{opc_core::ByteString{1, 2}}}),
                               v(Variant{NodeId{0, type}}),
                               v(Variant{NodeId{2, condition}}),
                               v(Variant{opc_core::LocalizedText{"en", message}}),
                               severity,
                               retain ? v(Variant{*retain}) : Value{},
                               active ? v(Variant{*active}) : Value{},
                               acked ? v(Variant{*acked}) : Value{}};
        if (condition == 0) out[2] = v(Variant{NodeId{0, std::uint32_t{0}}});
        if (high_limit) out.push_back(v(Variant{80.0}));
        return out;
    }
};

class AlarmState : public ::testing::Test {
protected:
    void SetUp() override {
        shared_.write([](State& s, std::uint64_t) {
            ConnRecord record;
            record.conn = conn;
            for (SubId sub : {sub_a, sub_b}) {
                EventSubState event_sub;
                event_sub.sub = sub;
                record.subs.event_subs.push_back(event_sub);
            }
            s.connections.push_back(std::move(record));
        });
    }
    void apply(SubId sub, const std::vector<Event>& events, alarms::BatchClock clock = alarms::BatchClock::now()) {
        EventBatch batch;
        for (const auto& e : events) batch.push_back(e.values());
        alarms::apply_events(shared_, conn, sub, fields, without_high_limit, batch, clock);
    }
    ConnRecord record() const { return shared_.read([](const State& s) { return *s.connection(conn); }); }
    const EventSubState& event_sub(const ConnRecord& r, SubId sub) const { return *r.subs.event_sub(sub); }

    Shared shared_;
};

TEST_F(AlarmState, ValuesLineUpWithRequestedOrAcceptedFields) {
    Event full{.condition = 10};
    Event short_answer{.condition = 11, .high_limit = false};
    apply(sub_a, {full, short_answer});
    const auto r = record();
    ASSERT_EQ(r.subs.alarms.conditions.size(), 2u);
    const auto& first = r.subs.alarms.conditions[0];
    EXPECT_EQ(first.condition_id, (NodeId{2, 10u}));
    EXPECT_EQ(first.high_limit, 80.0);
    EXPECT_EQ(first.message, "m");
    EXPECT_EQ(first.severity, 500);
    EXPECT_EQ(first.active, true);
    EXPECT_EQ(first.acked, false);
    EXPECT_EQ(first.event_id, (opc_core::ByteString{1, 2}));
    const auto& second = r.subs.alarms.conditions[1];
    EXPECT_EQ(second.high_limit, std::nullopt) << "a server leaving the refused clause out still lines up";
    EXPECT_EQ(second.acked, false);
    EXPECT_EQ(event_sub(r, sub_a).event_count, 2u);
    EXPECT_EQ(r.subs.alarms.event_total, 2u);
}

TEST_F(AlarmState, ConditionsAreRewrittenAndRemovedByRetainFalse) {
    apply(sub_a, {Event{.condition = 10, .message = "first"}, Event{.condition = 10, .message = "second"}});
    auto r = record();
    ASSERT_EQ(r.subs.alarms.conditions.size(), 1u) << "one record per ConditionId";
    EXPECT_EQ(r.subs.alarms.conditions[0].message, "second");

    apply(sub_b, {Event{.condition = 10, .retain = false}});
    r = record();
    EXPECT_TRUE(r.subs.alarms.conditions.empty()) << "Retain false removes it whichever subscription reported it";
    EXPECT_EQ(r.subs.alarms.event_log.size(), 3u);
}

TEST_F(AlarmState, FieldValuesOfOtherKindsReadAsAbsent) {
    apply(sub_a, {Event{.condition = 10, .severity = v(Variant{std::int32_t{-1}})},
                  Event{.condition = 11, .severity = v(Variant{std::int32_t{70000}})},
                  Event{.condition = 12, .severity = v(Variant{std::uint32_t{700}})}, Event{.condition = 0}});
    const auto r = record();
    ASSERT_EQ(r.subs.alarms.conditions.size(), 3u) << "the null ConditionId is an event without a condition";
    EXPECT_EQ(r.subs.alarms.conditions[0].severity, 0);
    EXPECT_EQ(r.subs.alarms.conditions[1].severity, 0);
    EXPECT_EQ(r.subs.alarms.conditions[2].severity, 700);
    EXPECT_EQ(r.subs.alarms.event_log.back().kind, EventKind::Plain);
}

TEST_F(AlarmState, RefreshRemovesTheConditionsItDidNotReport) {
    apply(sub_a, {Event{.condition = 10}, Event{.condition = 11}});
    apply(sub_b, {Event{.condition = 20}});
    apply(sub_a, {Event{.type = alarms::refresh_start_event_type}});
    EXPECT_EQ(event_sub(record(), sub_a).refresh.kind, RefreshKind::Running) << "even without a refresh request";
    apply(sub_a, {Event{.condition = 11}, Event{.type = alarms::refresh_end_event_type}});
    auto r = record();
    ASSERT_EQ(r.subs.alarms.conditions.size(), 2u);
    EXPECT_EQ(r.subs.alarms.conditions[0].condition_id, (NodeId{2, 11u}));
    EXPECT_EQ(r.subs.alarms.conditions[1].condition_id, (NodeId{2, 20u})) << "another subscription's stay";
    EXPECT_EQ(event_sub(r, sub_a).refresh, (RefreshState{RefreshKind::Done, 1, 0}));

    apply(sub_b, {Event{.type = alarms::refresh_end_event_type}});
    r = record();
    EXPECT_EQ(r.subs.alarms.conditions.size(), 1u) << "an end without a start removes all of the subscription's";
    EXPECT_EQ(event_sub(r, sub_b).refresh, (RefreshState{RefreshKind::Done, 0, 0}));
}

TEST_F(AlarmState, TheTableEvictsTheEarliestAndTheLogDropsTheOldest) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Event> batch;
    for (std::uint32_t c = 1; c <= 10'000; ++c) batch.push_back(Event{.condition = c});
    apply(sub_a, batch, {start, WallTime::now()});
    apply(sub_a, {Event{.condition = 1, .message = "again"}}, {start + std::chrono::seconds(1), WallTime::now()});
    apply(sub_a, {Event{.condition = 10'001}}, {start + std::chrono::seconds(2), WallTime::now()});
    const auto r = record();
    EXPECT_EQ(r.subs.alarms.conditions.size(), 10'000u);
    EXPECT_EQ(std::ranges::count(r.subs.alarms.conditions, NodeId{2, 2u}, &ConditionState::condition_id), 0)
        << "the earliest received goes (the first of equal instants), not the first in the table";
    EXPECT_EQ(r.subs.alarms.conditions.front().condition_id, (NodeId{2, 1u}));
    EXPECT_EQ(r.subs.alarms.conditions.back().condition_id, (NodeId{2, 10'001u}));
    EXPECT_EQ(r.subs.alarms.event_log.size(), 2'000u);
    EXPECT_EQ(r.subs.alarms.event_total, 10'002u);
    EXPECT_EQ(r.subs.alarms.event_log.back().condition_id, (NodeId{2, 10'001u}));
}

TEST_F(AlarmState, OnlyASummaryChangeWakesAnUnwatchedWindow) {
    apply(sub_a, {Event{.condition = 10, .message = "a"}});
    shared_.changed.wait_for(0ms);
    apply(sub_a, {Event{.condition = 10, .message = "b"}});
    EXPECT_FALSE(shared_.changed.wait_for(0ms)) << "a new message alone moves the version only";
    apply(sub_a, {Event{.condition = 10, .active = false}});
    EXPECT_TRUE(shared_.changed.wait_for(0ms));
    const ConnId shown[] = {conn};
    shared_.focus.hand_over({}, shown, {});
    apply(sub_a, {Event{.condition = 10, .message = "c", .active = false}});
    EXPECT_FALSE(shared_.changed.wait_for(0ms)) << "its traffic is shown, not its alarms";
    shared_.focus.hand_over({}, {}, shown);
    apply(sub_a, {Event{.condition = 10, .message = "d", .active = false}});
    EXPECT_TRUE(shared_.changed.wait_for(0ms)) << "a watched connection wakes the window for every batch";
}

// What the subscription layer reports after a new session: made again with its event item the
// record follows the new ids; made again without it (the server refused the item) it can deliver
// nothing more and says so.
TEST(EventSinkChanges, ASubscriptionMadeAgainWithoutItsEventItemFails) {
    using Kind = ua::client::SubscriptionChange::Kind;
    auto shared = std::make_shared<Shared>();
    shared->write([](State& s, std::uint64_t) {
        ConnRecord record;
        record.conn = conn;
        EventSubState event_sub;
        event_sub.sub = sub_a;
        event_sub.state = RecordState::Active;
        event_sub.server_id = 3;
        event_sub.server_item_id = 4;
        record.subs.event_subs.push_back(event_sub);
        s.connections.push_back(std::move(record));
    });
    alarms::EventSink sink(shared, conn, sub_a);
    auto event_sub = [&] { return shared->read([](const State& s) { return *s.connection(conn)->subs.event_sub(sub_a); }); };
    auto made_again = [](std::uint32_t subscription_id, std::uint32_t item_id) {
        ua::client::SubscriptionChange change;
        change.kind = Kind::Recreated;
        change.subscription_id = subscription_id;
        ua::client::MonitoredItem item;
        item.monitored_item_id = item_id;
        change.items.push_back(item);
        return change;
    };

    sink.on_change(made_again(8, 9));
    EXPECT_EQ(event_sub().state, RecordState::Active);
    EXPECT_EQ(event_sub().server_id, 8u);
    EXPECT_EQ(event_sub().server_item_id, 9u);

    sink.on_change(made_again(10, 0));
    const auto failed = event_sub();
    EXPECT_EQ(failed.state, RecordState::Failed);
    EXPECT_FALSE(failed.server_id);
    EXPECT_FALSE(failed.server_item_id);
    const auto errors = shared->read([](const State& s) { return s.errors; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "the event subscription " + opc_engine::text(sub_a) +
                                  " ended: the server refused its event item when it was made again");
}

TEST(EventFilter, SelectClausesAndTheServersVerdict) {
    const auto condition_id = alarms::select_clause(EventField::ConditionId);
    EXPECT_EQ(condition_id.type_definition_id, (NodeId{0, 2782u}));
    EXPECT_TRUE(condition_id.browse_path.empty());
    EXPECT_EQ(condition_id.attribute_id, 1u);
    const auto enabled = alarms::select_clause(EventField::EnabledState);
    ASSERT_EQ(enabled.browse_path.size(), 2u);
    EXPECT_EQ(enabled.browse_path[0].name, "EnabledState");
    EXPECT_EQ(enabled.browse_path[1].name, "Id");
    EXPECT_EQ(alarms::select_clause(EventField::HighLimit).type_definition_id, (NodeId{0, 2955u}));

    std::vector<ua::wire::ContentFilterElement> elements;
    const std::vector<NodeId> types{NodeId{0, 1u}, NodeId{0, 2u}, NodeId{0, 3u}};
    alarms::of_type_filter(elements, types);
    ASSERT_EQ(elements.size(), 5u) << "Or(1, 2), OfType(A), Or(3, 4), OfType(B), OfType(C)";

    std::vector<EventField> all;
    for (int f = 0; f <= 18; ++f) all.push_back(static_cast<EventField>(f));
    std::vector<std::uint32_t> verdict(19, 0);
    verdict[18] = 0x80C20000;  // the HighLimit clause refused
    const auto accepted = alarms::accepted_fields(all, verdict);
    EXPECT_EQ(accepted.size(), 18u);
    EXPECT_EQ(std::ranges::count(accepted, EventField::HighLimit), 0);
    EXPECT_EQ(alarms::accepted_fields(all, {0, 0}).size(), 19u) << "fields beyond the results count as accepted";
}

}  // namespace
