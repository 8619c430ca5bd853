// Subscriptions and alarms against node-opcua's subscription server (libs/ua/tests/peers):
// live values of a timer-driven counter, a withheld notification fetched again, interval and
// publishing mode changes, deletion; an event subscription with all its fields on the Server
// object, the tank's alarm in the condition table, Acknowledge, Confirm and ConditionRefresh, and
// the table resynchronised after a server restart; charts that hold each value once over twenty
// dropped channels, whether the server withholds the last message or sends each item's last value
// again after the reactivation.
#include "peer_road.hpp"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <numeric>
#include <string>
#include <vector>

namespace opc_engine_test {
namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using opc_core::NodeId;

class SubscriptionsPeer : public PeerRoad {
protected:
    void SetUp() override {
        PeerRoad::SetUp();
        if (IsSkipped()) return;
        ua_test::use_peer_packages();  // the scripts live beside these tests
        start_server();
        ConnectionProfile profile;
        profile.endpoint_url = url();
        if (reconnect_ms_) profile.advanced.reconnect_initial_ms = reconnect_ms_;
        engine_->send(Connect{conn_, profile});
        ASSERT_TRUE(wait_state(conn_, ConnState::Connected));
        ASSERT_TRUE(wait_for([&](const State& s) { return !s.connection(conn_)->namespace_uris.empty(); }));
        const auto uris = record(conn_).namespace_uris;
        const auto at = std::ranges::find(uris, "urn:halvex:peer:subscriptions");
        ASSERT_NE(at, uris.end());
        ns_ = static_cast<std::uint16_t>(at - uris.begin());
    }

    void start_server() {
        std::vector<std::string> command{"node", ua_test::ua_peer_script("subscription_server.js"),
                                         std::to_string(port_), work_.path().string()};
        command.insert(command.end(), server_options_.begin(), server_options_.end());
        server_ = ua_test::start_listening(std::move(command), port_);
        ASSERT_NE(port_, 0) << "the server did not start";
    }
    const shared::SubState* subscription(const State& s, SubId sub) const {
        return s.connection(conn_)->subs.subscription(sub);
    }
    const shared::EventSubState* event_sub(const State& s, SubId sub) const {
        return s.connection(conn_)->subs.event_sub(sub);
    }
    std::vector<std::string> errors() const {
        return engine_->shared()->read([](const State& s) {
            std::vector<std::string> out;
            for (const auto& e : s.errors) out.push_back(e.text);
            return out;
        });
    }
    // An event subscription on the Server object with every field, Active and its first refresh done.
    void create_alarm_subscription(SubId sub) {
        EventFilter filter;
        for (int f = 0; f <= 18; ++f) filter.fields.push_back(static_cast<EventField>(f));
        engine_->send(CreateEventSubscription{conn_, sub, NodeId{0, 2253u}, 100.0, filter});
        ASSERT_TRUE(wait_for([&](const State& s) {
            const auto* e = event_sub(s, sub);
            return e && e->state == shared::RecordState::Active && e->refresh.kind == shared::RefreshKind::Done;
        })) << ::testing::PrintToString(errors());
    }
    // The server stops and starts again; the engine reconnects to it.
    void restart_server() {
        server_.reset();
        ASSERT_TRUE(wait_state(conn_, ConnState::Reconnecting));
        start_server();
        ASSERT_TRUE(wait_state(conn_, ConnState::Connected, 60));
    }
    // The server raises its tank alarm.
    void raise_alarm() {
        server_->signal(SIGUSR1);
        ASSERT_EQ(server_->wait_line("alarm", 30'000), "alarm 1");
    }
    shared::Outcome ask(Command command, RequestId request) {
        engine_->send(std::move(command));
        EXPECT_TRUE(wait_for([&](const State& s) { return s.results.contains(request); }, 60));
        auto entry = engine_->shared()->take_result(request);
        return entry ? entry->outcome : shared::Outcome{shared::Failed{{"no result", std::nullopt}}};
    }

    std::unique_ptr<ua_test::PeerProcess> server_;
    std::vector<std::string> server_options_;  // the script's arguments after its PKI root
    std::uint32_t reconnect_ms_ = 0;           // the first reconnect pause; 0 the default
    ConnId conn_{1};
    std::uint16_t ns_ = 0;
};

// Ten values that the server steps together, each item's value <step> + <handle> / 1000 (0 before
// the first step), and drops the connection when told, keeping the session, which the engine
// activates again on a new channel. By default ("stepped") the values step only when told, in a
// message the server withholds before the drop: node-opcua sends every value once more in the
// next message, and the lost one comes back by Republish.
class DroppedChannelsPeer : public SubscriptionsPeer {
protected:
    static constexpr std::uint32_t values = 10;

    explicit DroppedChannelsPeer(std::string mode = "stepped") : mode_(std::move(mode)) {}
    void SetUp() override {
        server_options_ = {std::to_string(values), mode_};
        reconnect_ms_ = 100;
        SubscriptionsPeer::SetUp();
    }
    std::vector<ItemRequest> value_items(double sampling_ms) const {
        std::vector<ItemRequest> items;
        for (std::uint32_t i = 0; i < values; ++i)
            items.push_back({ItemHandle{i}, NodeId{ns_, "Fast." + std::to_string(i)}, std::nullopt, sampling_ms, 10});
        return items;
    }
    static double value_at(std::uint32_t step, std::uint32_t handle) { return step + handle / 1000.0; }
    // Each item's chart holds the value of `step`.
    static bool charted(const shared::SubState& subscription, std::uint32_t step) {
        return subscription.items.size() == values && std::ranges::all_of(subscription.items, [&](const auto& item) {
                   return std::ranges::any_of(item.history, [&](const auto& point) {
                       return point.value == value_at(step, item.handle.value);
                   });
               });
    }

    const std::string mode_;
};

// The values step every 250 ms; the server sends a message with values before it drops the
// connection and holds the values still until the session is active again, so that node-opcua,
// finding nothing queued, sends each item's last value once more: a copy of the sample the item
// holds, in the first live message after the reactivation.
class ResentValuesPeer : public DroppedChannelsPeer {
protected:
    ResentValuesPeer() : DroppedChannelsPeer("ticking") {}

    // The steps of an item's chart, in order.
    static std::vector<long> charted_steps(const shared::ItemState& item) {
        std::vector<long> steps;
        for (const auto& point : item.history)
            steps.push_back(point.value == 0 ? 0 : std::lround(point.value - item.handle.value / 1000.0));
        return steps;
    }
};

TEST_F(SubscriptionsPeer, LiveValuesRepublishModifyAndDelete) {
    const SubId sub{1};
    const ItemRequest counter{ItemHandle{1}, NodeId{ns_, "Counter"}, std::nullopt, 100, 10};
    const ItemRequest missing{ItemHandle{2}, NodeId{ns_, "NoSuchNode"}, std::nullopt, 100, 10};
    engine_->send(CreateSubscription{conn_, sub, 100.0, {counter, missing}, std::nullopt, std::nullopt});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* r = subscription(s, sub);
        return r && r->items.size() == 2 && r->items[0].update_count >= 3 && r->items[0].data_type;
    })) << ::testing::PrintToString(errors());
    auto r = engine_->shared()->read([&](const State& s) { return *subscription(s, sub); });
    EXPECT_EQ(r.state, shared::RecordState::Active);
    ASSERT_TRUE(r.server_id);
    EXPECT_EQ(r.revised_publishing_ms, 100.0);
    EXPECT_EQ(r.items[0].state, shared::RecordState::Active);
    EXPECT_EQ(r.items[0].label, "Counter") << "the DisplayName read after the creation";
    EXPECT_EQ(r.items[0].data_type, (NodeId{0, 6u})) << "Int32";
    EXPECT_FALSE(r.items[0].history.empty());
    EXPECT_EQ(r.items[1].state, shared::RecordState::Failed) << "a refused item shows its status";
    EXPECT_EQ(r.items[1].status & 0xFFFF0000u, 0x80340000u);
    EXPECT_TRUE(record(conn_).subs.max_monitored_items_per_call.has_value());

    // A notification message the server withholds is fetched again with Republish.
    server_->signal(SIGUSR2);
    ASSERT_NE(server_->wait_line("withheld", 30'000), "");
    ASSERT_TRUE(wait_for([&](const State& s) { return subscription(s, sub)->republished_count >= 1; }))
        << ::testing::PrintToString(errors());

    engine_->send(ModifySubscription{conn_, sub, 250.0});
    engine_->send(SetPublishing{conn_, sub, false});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* got = subscription(s, sub);
        return got->revised_publishing_ms == 250.0 && !got->publishing_enabled;
    })) << ::testing::PrintToString(errors());
    EXPECT_EQ(engine_->shared()->read([&](const State& s) { return subscription(s, sub)->requested_lifetime_count; }),
              r.revised_lifetime_count) << "the granted counts are sent again";

    engine_->send(ModifyItems{conn_, sub, {{ItemHandle{1}, 500.0, std::nullopt}, {ItemHandle{2}, 500.0, std::nullopt}}});
    engine_->send(RemoveItems{conn_, sub, {ItemHandle{2}}});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* got = subscription(s, sub);
        return got->items.size() == 1 && got->items[0].sampling_ms == 500.0;
    })) << ::testing::PrintToString(errors());
    EXPECT_EQ(errors().back(), "item-2 is not an item of sub-1 that exists on the server");

    engine_->send(DeleteSubscription{conn_, sub});
    ASSERT_TRUE(wait_for([&](const State& s) { return subscription(s, sub) == nullptr; }));
}

TEST_F(SubscriptionsPeer, AServerRestartMakesTheSubscriptionAgain) {
    const SubId sub{2};
    engine_->send(CreateSubscription{conn_, sub, 100.0, {{ItemHandle{1}, NodeId{ns_, "Counter"}, std::nullopt, 100, 10}},
                                     std::nullopt, std::nullopt});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* r = subscription(s, sub);
        return r && r->items.size() == 1 && r->items[0].update_count >= 2;
    }));
    const auto before = engine_->shared()->read([&](const State& s) { return *subscription(s, sub); });
    // A restarted server knows neither the session nor the subscription: the client opens a new
    // session and the subscription is made again there, with its item.
    ASSERT_NO_FATAL_FAILURE(restart_server());
    ASSERT_TRUE(wait_for(
        [&](const State& s) {
            const auto* r = subscription(s, sub);
            return r->items[0].update_count >= before.items[0].update_count + 3;
        },
        60))
        << ::testing::PrintToString(errors());
    const auto after = engine_->shared()->read([&](const State& s) { return *subscription(s, sub); });
    EXPECT_EQ(after.state, shared::RecordState::Active);
    ASSERT_TRUE(after.server_id);
    EXPECT_EQ(after.items[0].state, shared::RecordState::Active);
    EXPECT_TRUE(after.items[0].server_item_id);
}

// The restarted server has the alarm normal again. Its clearance went with the old subscription,
// so the one made again asks for the conditions, and the alarm leaves the table.
TEST_F(SubscriptionsPeer, AnEventSubscriptionMadeAgainAfterARestartResyncsItsAlarms) {
    const SubId sub{6};
    ASSERT_NO_FATAL_FAILURE(create_alarm_subscription(sub));
    ASSERT_NO_FATAL_FAILURE(raise_alarm());
    const NodeId alarm{ns_, "Tank.LevelAlarm"};
    const auto alarm_active = [&](const State& s) {
        return std::ranges::any_of(s.connection(conn_)->subs.alarms.conditions,
                                   [&](const auto& c) { return c.condition_id == alarm && c.active == true; });
    };
    ASSERT_TRUE(wait_for(alarm_active)) << ::testing::PrintToString(errors());

    ASSERT_NO_FATAL_FAILURE(restart_server());
    ASSERT_TRUE(wait_for(
        [&](const State& s) {
            const auto ends = std::ranges::count(s.connection(conn_)->subs.alarms.event_log,
                                                 shared::EventKind::RefreshEnd, &shared::EventRecord::kind);
            return ends >= 2 && event_sub(s, sub)->refresh.kind == shared::RefreshKind::Done;
        },
        60))
        << "a second refresh, on the subscription made again; " << ::testing::PrintToString(errors());
    const auto after = engine_->shared()->read([&](const State& s) { return *event_sub(s, sub); });
    EXPECT_EQ(after.state, shared::RecordState::Active);
    EXPECT_FALSE(engine_->shared()->read(alarm_active)) << "the alarm the restarted server no longer has is gone";
}

TEST_F(SubscriptionsPeer, AlarmEventsAcknowledgeConfirmAndRefresh) {
    const SubId sub{5};
    ASSERT_NO_FATAL_FAILURE(create_alarm_subscription(sub));
    const auto created = engine_->shared()->read([&](const State& s) { return *event_sub(s, sub); });
    EXPECT_TRUE(created.server_item_id);
    EXPECT_FALSE(created.accepted_fields.empty());

    ASSERT_NO_FATAL_FAILURE(raise_alarm());
    const NodeId alarm{ns_, "Tank.LevelAlarm"};
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto& alarms = s.connection(conn_)->subs.alarms;
        const bool plain = std::ranges::any_of(alarms.event_log, [](const auto& e) {
            return e.kind == shared::EventKind::Plain && e.message == "plain";
        });
        const bool active = std::ranges::any_of(alarms.conditions, [&](const auto& c) {
            return c.condition_id == alarm && c.active == true && c.acked == false;
        });
        return plain && active;
    })) << ::testing::PrintToString(errors());
    const auto condition = engine_->shared()->read([&](const State& s) {
        const auto& conditions = s.connection(conn_)->subs.alarms.conditions;
        return *std::ranges::find(conditions, alarm, &shared::ConditionState::condition_id);
    });
    EXPECT_EQ(condition.sub, sub);
    EXPECT_EQ(condition.high_limit, 80.0);
    EXPECT_FALSE(condition.condition_name.empty());
    EXPECT_FALSE(condition.event_id.empty());

    const RequestId ack = engine_->next_request_id();
    const auto acked = ask(Acknowledge{conn_, ack, alarm, condition.event_id, "seen"}, ack);
    const auto* called = std::get_if<shared::ConditionCalled>(&acked);
    ASSERT_TRUE(called) << acked.index();
    EXPECT_EQ(called->status, 0u);
    EXPECT_EQ(called->method, shared::ConditionMethod::Acknowledge);
    // The server answers with an event of the condition, acknowledged, that it no longer retains.
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto& log = s.connection(conn_)->subs.alarms.event_log;
        return std::ranges::any_of(log, [&](const auto& e) {
            return e.condition_id == alarm && e.acked == true && e.comment == "seen";
        });
    }));
    EXPECT_TRUE(engine_->shared()->read([&](const State& s) {
        return std::ranges::none_of(s.connection(conn_)->subs.alarms.conditions,
                                    [&](const auto& c) { return c.condition_id == alarm && c.acked == true; });
    })) << "a condition the server no longer retains leaves the table";

    const RequestId again = engine_->next_request_id();
    const auto stale = ask(Acknowledge{conn_, again, alarm, condition.event_id, ""}, again);
    const auto* refused = std::get_if<shared::ConditionCalled>(&stale);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->status & 0x80000000u) << "acknowledged already";

    const RequestId confirm = engine_->next_request_id();
    const auto confirmed = ask(Confirm{conn_, confirm, alarm, condition.event_id, "done"}, confirm);
    ASSERT_TRUE(std::holds_alternative<shared::ConditionCalled>(confirmed)) << confirmed.index();
    EXPECT_EQ(std::get<shared::ConditionCalled>(confirmed).method, shared::ConditionMethod::Confirm);

    const RequestId refresh = engine_->next_request_id();
    const auto refreshed = ask(ConditionRefresh{conn_, refresh, sub}, refresh);
    const auto* refresh_call = std::get_if<shared::ConditionCalled>(&refreshed);
    ASSERT_TRUE(refresh_call) << refreshed.index();
    EXPECT_EQ(refresh_call->status, 0u);
    EXPECT_EQ(refresh_call->object, (NodeId{0, 2782u}));
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* e = event_sub(s, sub);
        const auto ends = std::ranges::count(s.connection(conn_)->subs.alarms.event_log, shared::EventKind::RefreshEnd,
                                             &shared::EventRecord::kind);
        return e->refresh.kind == shared::RefreshKind::Done && ends >= 2;
    })) << "the refresh is framed by its start and end events";

    const RequestId pending = engine_->next_request_id();
    const auto not_active = ask(ConditionRefresh{conn_, pending, SubId{99}}, pending);
    ASSERT_TRUE(std::holds_alternative<shared::Failed>(not_active));
    EXPECT_EQ(std::get<shared::Failed>(not_active).error.text, "the event subscription sub-99 is not active");
}

// Twenty drops in a row: every chart holds each step's value once, none missing, in order.
TEST_F(DroppedChannelsPeer, ChartsHoldEachValueOnceOverTwentyDroppedChannels) {
    constexpr std::uint32_t drops = 20;
    const SubId sub{7};
    engine_->send(CreateSubscription{conn_, sub, 50.0, value_items(0), std::nullopt, std::nullopt});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* r = subscription(s, sub);
        return r && r->items.size() == values &&
               std::ranges::all_of(r->items, [](const auto& item) { return item.history.size() == 1; });
    })) << ::testing::PrintToString(errors());

    for (std::uint32_t step = 1; step <= drops; ++step) {
        SCOPED_TRACE(step);
        server_->signal(SIGHUP);
        ASSERT_NE(server_->wait_line("dropped", 30'000), "");
        // The value sent again live, and the lost message fetched back.
        ASSERT_TRUE(wait_for([&](const State& s) {
            const auto* r = subscription(s, sub);
            return charted(*r, step) && r->republished_count == step;
        })) << ::testing::PrintToString(errors());
    }

    const auto r = engine_->shared()->read([&](const State& s) { return *subscription(s, sub); });
    for (const auto& item : r.items) {
        std::vector<double> every{0};  // the value before the first step
        for (std::uint32_t step = 1; step <= drops; ++step) every.push_back(value_at(step, item.handle.value));
        std::vector<double> got;
        for (const auto& point : item.history) got.push_back(point.value);
        EXPECT_EQ(got, every) << "item " << item.handle.value;
    }
    EXPECT_EQ(r.state, shared::RecordState::Active);
}

// Twenty drops while the values tick, each followed by a copy of every item's last sample: each
// item's chart holds every step once, in order, none missing.
TEST_F(ResentValuesPeer, EachSampleIsStoredOnceOverTwentyDroppedChannels) {
    constexpr int drops = 20;
    const SubId sub{8};
    engine_->send(CreateSubscription{conn_, sub, 100.0, value_items(100), std::nullopt, std::nullopt});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* r = subscription(s, sub);
        return r && r->items.size() == values &&
               std::ranges::all_of(r->items, [](const auto& item) { return !item.history.empty(); });
    })) << ::testing::PrintToString(errors());

    std::uint32_t held = 0;
    for (int drop = 1; drop <= drops; ++drop) {
        SCOPED_TRACE(drop);
        server_->signal(SIGHUP);
        const auto line = server_->wait_line("dropped", 30'000);
        ASSERT_NE(line, "");
        held = static_cast<std::uint32_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
        // The values move on only once the session is active again and the copies are out.
        ASSERT_TRUE(wait_for([&](const State& s) { return charted(*subscription(s, sub), held + 1); }))
            << ::testing::PrintToString(errors());
    }

    const auto r = engine_->shared()->read([&](const State& s) { return *subscription(s, sub); });
    for (const auto& item : r.items) {
        SCOPED_TRACE(item.handle.value);
        const auto steps = charted_steps(item);
        ASSERT_FALSE(steps.empty());
        std::vector<long> every(steps.size());
        std::iota(every.begin(), every.end(), steps.front());
        EXPECT_EQ(steps, every) << "each step once, none missing";
        EXPECT_GE(steps.back(), static_cast<long>(held) + 1);
        EXPECT_EQ(item.update_count, steps.size()) << "every value stored is charted";
    }
    EXPECT_EQ(r.state, shared::RecordState::Active);
}

}  // namespace
}  // namespace opc_engine_test
