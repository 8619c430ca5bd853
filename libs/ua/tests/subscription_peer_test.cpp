// Our client's subscriptions against node-opcua's server (tests/peers/subscription_server.js):
// values of a variable changing on a timer with the revised intervals, events of a limit alarm
// through select and where clauses, ConditionRefresh's framing events, a PublishResponse the
// server withholds coming back by Republish, and subscriptions that go on after the server
// restarts. Also our filter encodings as node-opcua decodes them.
#include "recording_handler.hpp"
#include "session_peer.hpp"

#include <ua/client/event_filter.hpp>
#include <ua/client/subscription.hpp>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>

namespace {

using namespace ua;
using namespace ua::client;
using Mode = wire::MessageSecurityMode;

// The two alarm types go into the where clause of the alarm test. The two refresh types are just
// compared with what arrives: the server sends them although the clause does not name them.
constexpr std::uint32_t exclusive_limit_alarm_type = 9341;
constexpr std::uint32_t off_normal_alarm_type = 10637;
constexpr std::uint32_t refresh_start_event_type = 2787;
constexpr std::uint32_t refresh_end_event_type = 2788;

// Both readers build their lists anew from all stored notifications, so an index taken earlier
// stays valid until a test clears notifications.
struct Recorder : ua_test::RecordingHandler {
    std::vector<std::int32_t> counter_values(bool republished_only = false) const {
        std::vector<std::int32_t> out;
        for (const auto& n : notifications) {
            if (republished_only && !n.republished) continue;
            // A sample without a value, or one that is no scalar Int32, is passed over, so the
            // size of the result counts usable counter values and not samples.
            for (const auto& item : n.data_changes)
                if (item.value.value && item.value.value->scalar())
                    if (auto* v = std::get_if<std::int32_t>(item.value.value->scalar())) out.push_back(*v);
        }
        return out;
    }
    std::vector<wire::EventFieldList> events() const {
        std::vector<wire::EventFieldList> out;
        for (const auto& n : notifications) out.insert(out.end(), n.events.begin(), n.events.end());
        return out;
    }
};

wire::MonitoredItemCreateRequest counter_item(double sampling_ms) {
    wire::MonitoredItemCreateRequest request;
    request.item_to_monitor.node_id = opc_core::NodeId{1, std::string("Counter")};
    request.item_to_monitor.attribute_id = attribute_value;
    request.requested_parameters.client_handle = 11;
    request.requested_parameters.sampling_interval = sampling_ms;
    // Room for ten samples lets them wait between two publishing cycles: sampled every 100 ms and
    // published every 400 ms, about four gather and none is pushed out.
    request.requested_parameters.queue_size = 10;
    request.requested_parameters.discard_oldest = true;
    return request;
}

// In cycles of 100 ms these ask for a keep-alive after 1 s and a lifetime of 10 s, well over the
// three keep-alive counts that the lifetime must at least cover. The server may revise all three.
client::SubscriptionSettings fast_settings() {
    client::SubscriptionSettings settings;
    settings.publishing_interval_ms = 100;
    settings.max_keep_alive_count = 10;
    settings.lifetime_count = 100;
    return settings;
}

std::optional<opc_core::NodeId> node_field(const opc_core::Value& value) {
    if (auto* scalar = value.scalar())
        if (auto* id = std::get_if<opc_core::NodeId>(scalar)) return *id;
    return std::nullopt;
}

// An id that is not numeric gives 0, which equals none of the event types compared here, so a
// missing or odd EventType fails a comparison instead of throwing.
std::uint32_t numeric(const opc_core::NodeId& id) {
    const auto* n = std::get_if<std::uint32_t>(&id.identifier);
    return n ? *n : 0;
}

// The high half of each byte comes first, so 0xA3 becomes "a3" and the bytes can travel as a
// command line argument.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

class SubscriptionPeer : public ua_test::SessionPeer {
protected:
    void SetUp() override {
        SessionPeer::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be looked
        // for here before going on.
        if (IsSkipped()) return;
        ua_test::use_peer_packages();  // the scripts live beside these tests
    }

    // Each start uses the same port_, which is what lets a client find the server again after a
    // restart. The caller owns the process, and dropping the pointer ends it.
    std::unique_ptr<ua_test::PeerProcess> start_peer() {
        return ua_test::start_listening({"node", ua_test::ua_peer_script("subscription_server.js"),
                                         std::to_string(port_), work_.path().string()},
                                        port_);
    }

    asio::awaitable<std::shared_ptr<Session>> open_session() {
        co_await fetch_endpoints(io_);
        auto session = Session::create(io_.get_executor(), options(endpoint("None", Mode::None)));
        session->start();
        (void)co_await notices_until(*session, NoticeKind::Connected, 3);
        // A fatal gtest assertion contains a plain return, which a coroutine may not have. The
        // session is therefore handed back connected or not, and callers have to check connected()
        // themselves.
        EXPECT_TRUE(session->connected());
        co_return session;
    }

    // A session with one subscription on the counter, publishing every 100 ms; none when either fails.
    struct Counted {
        std::shared_ptr<Session> session;
        std::shared_ptr<Subscriptions> subs;
        std::shared_ptr<client::Subscription> sub;
        std::vector<wire::MonitoredItemCreateResult> results;
    };
    asio::awaitable<std::optional<Counted>> subscribe_counter(std::shared_ptr<Recorder> recorder, double sampling_ms) {
        Counted out;
        out.session = co_await open_session();
        if (!out.session->connected()) co_return std::nullopt;
        out.subs = Subscriptions::create(io_.get_executor(), out.session);
        std::vector<wire::MonitoredItemCreateRequest> items{counter_item(sampling_ms)};
        auto made = co_await out.subs->create_with_items(fast_settings(), recorder, std::move(items));
        // The error text is read just when there is an error; asking a successful outcome for one
        // would break its precondition.
        EXPECT_TRUE(made) << (made ? "" : made.error().text);
        if (!made) co_return std::nullopt;
        out.sub = made->subscription;
        out.results = made->results;
        co_return out;
    }

    // Waits until `done` holds, at most `ms`; whether it does.
    template <class F>
    static asio::awaitable<bool> eventually(F done, int ms = 10'000) {
        // The condition is tested before the first sleep, so one that already holds costs nothing.
        // The sleeps are what let io_ deliver notifications meanwhile. waited adds up the sleeps
        // alone: 10'000 allows 200 of them, and time spent in done() comes on top.
        for (int waited = 0; !done(); waited += 50) {
            if (waited >= ms) co_return false;
            co_await ua_test::sleep_ms(50);
        }
        co_return true;
    }

    asio::io_context io_;
};

TEST_F(SubscriptionPeer, ValuesArriveWithTheRevisedIntervals) {
    auto server = start_peer();
    ua_test::run_for(io_, 90, [&]() -> asio::awaitable<void> {
        auto recorder = std::make_shared<Recorder>();
        // Asks for 1 ms sampling, far below what the node allows, so that the revised 100 ms
        // checked below can only come from the server.
        auto made = co_await subscribe_counter(recorder, 1);
        UA_CO_ASSERT(made);
        auto [session, subs, sub, results] = *made;
        EXPECT_GT(sub->granted().publishing_interval_ms, 0);
        EXPECT_GE(sub->granted().lifetime_count, 3 * sub->granted().max_keep_alive_count);
        UA_CO_ASSERT(results.size() == 1);
        EXPECT_EQ(results[0].status_code, 0u);
        EXPECT_EQ(results[0].revised_sampling_interval, 100);  // the node's minimum
        EXPECT_TRUE(co_await eventually([&] { return recorder->counter_values().size() >= 5; }));
        const auto values = recorder->counter_values();
        // is_sorted accepts equal neighbours: the check is that the counter does not go back, not
        // that each sample differs from the last.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_GE(subs->outstanding_publish_requests(), 1u);

        auto modified = co_await sub->modify(400, 60, 5, 0, 0);
        UA_CO_ASSERT(modified);
        EXPECT_EQ(modified->publishing_interval_ms, 400);
        // The set answers for granted values by id, apart from the subscription object, and both
        // have to follow a modify.
        EXPECT_EQ(subs->granted(sub->id()), *modified);

        auto off = co_await sub->set_publishing_mode(false);
        UA_CO_ASSERT(off);
        // There are two levels of result: off itself says that the service was answered, *off is
        // the status the server gave for this one subscription.
        EXPECT_EQ(*off, 0u);
        EXPECT_FALSE(sub->publishing_enabled());
        auto removed = co_await sub->remove();
        UA_CO_ASSERT(removed);
        EXPECT_EQ(*removed, 0u);
        EXPECT_EQ(sub->state(), SubscriptionState::Closed);
        EXPECT_EQ(subs->size(), 0u);
        co_await session->disconnect();
    });
}

TEST_F(SubscriptionPeer, AlarmEventsThroughSelectAndWhereClausesAndConditionRefresh) {
    auto server = start_peer();
    ua_test::run_for(io_, 90, [&]() -> asio::awaitable<void> {
        auto session = co_await open_session();
        UA_CO_ASSERT(session->connected());
        auto subs = Subscriptions::create(io_.get_executor(), session);
        auto recorder = std::make_shared<Recorder>();
        const std::vector<opc_core::NodeId> types{opc_core::NodeId{0, exclusive_limit_alarm_type},
                                                  opc_core::NodeId{0, off_normal_alarm_type}};
        // The order of the select clauses fixes the indices used below: 0 is the type, 1 the
        // message, 2 the condition's id, 3 ActiveState/Id and 4 HighLimit.
        const auto filter = make_event_filter(
            {select_field(2041, {"EventType"}), select_field(2041, {"Message"}), condition_id_field(),
             select_field(2915, {"ActiveState", "Id"}), select_field(2955, {"HighLimit"})},
            types);
        wire::MonitoredItemCreateRequest item;
        item.item_to_monitor.node_id = opc_core::NodeId{0, std::uint32_t{2253}};
        item.item_to_monitor.attribute_id = attribute_event_notifier;
        // A handle with the top bit set has to come back unchanged in each event; it would not
        // survive being treated as a signed number along the way.
        item.requested_parameters.client_handle = 0x80000007u;
        item.requested_parameters.filter = event_filter_object(filter);
        item.requested_parameters.queue_size = 1000;
        item.requested_parameters.discard_oldest = true;
        std::vector<wire::MonitoredItemCreateRequest> items{item};
        client::SubscriptionSettings settings = fast_settings();
        auto made = co_await subs->create_with_items(settings, recorder, std::move(items), wire::TimestampsToReturn::Neither);
        UA_CO_ASSERT(made && made->results.size() == 1);
        EXPECT_EQ(made->results[0].status_code, 0u);
        // The server may leave the filter result out, which is accepted here, as the item's own
        // status was checked above.
        if (auto verdict = event_filter_result(made->results[0].filter_result)) {
            for (const auto status : verdict->select_clause_results) EXPECT_EQ(status, 0u);
        }

        server->signal(SIGUSR1);
        // wait_line is not awaited, so io_ stands still until the line comes, and what the socket
        // received meanwhile is handled afterwards. Reading the line first also tells an alarm
        // that was not raised from an event that did not arrive.
        EXPECT_EQ(server->wait_line("alarm", 10'000), "alarm 1");
        UA_CO_ASSERT(co_await eventually([&] { return !recorder->events().empty(); }));
        co_await ua_test::sleep_ms(300);  // the plain event, were it let through, would be here by now
        for (const auto& event : recorder->events()) {
            UA_CO_ASSERT(event.event_fields.size() == 5);
            EXPECT_EQ(event.client_handle, 0x80000007u);
            EXPECT_EQ(numeric(node_field(event.event_fields[0]).value_or(opc_core::NodeId{})), exclusive_limit_alarm_type);
            EXPECT_EQ(node_field(event.event_fields[2]), (opc_core::NodeId{1, std::string("Tank.LevelAlarm")}));
            EXPECT_EQ(event.event_fields[3], (opc_core::Value{opc_core::Variant{true}}));
            EXPECT_EQ(event.event_fields[4], (opc_core::Value{opc_core::Variant{80.0}}));
        }

        // ConditionRefresh: the active condition again, between the two framing events.
        const std::size_t before = recorder->events().size();
        wire::CallMethodRequest refresh;
        refresh.object_id = opc_core::NodeId{0, std::uint32_t{2782}};
        refresh.method_id = opc_core::NodeId{0, std::uint32_t{3875}};
        // The one argument is the subscription's id, so the refresh covers the whole subscription
        // and not a single alarm. emplace() creates the optional list before the push.
        refresh.input_arguments.emplace().push_back(opc_core::Value{opc_core::Variant{made->subscription->id()}});
        std::vector<wire::CallMethodRequest> calls{refresh};
        auto called = co_await session->call(std::move(calls));
        UA_CO_ASSERT(called && called->size() == 1);
        EXPECT_EQ(called->front().status_code, 0u);
        // Starts at before, so the alarm events of the first half of the test do not count as part
        // of the refresh.
        auto event_types = [&] {
            std::vector<std::uint32_t> out;
            const auto all = recorder->events();
            for (std::size_t i = before; i < all.size(); ++i)
                out.push_back(numeric(node_field(all[i].event_fields[0]).value_or(opc_core::NodeId{})));
            return out;
        };
        EXPECT_TRUE(co_await eventually([&] {
            const auto seen = event_types();
            return !seen.empty() && seen.back() == refresh_end_event_type;
        }));
        // Waiting for the end event first makes the exact comparison possible: by then the one
        // active alarm must have come, once, between start and end.
        EXPECT_EQ(event_types(), (std::vector<std::uint32_t>{refresh_start_event_type, exclusive_limit_alarm_type,
                                                             refresh_end_event_type}));
        co_await session->disconnect();
    });
}

TEST_F(SubscriptionPeer, AWithheldPublishResponseComesBackByRepublish) {
    auto server = start_peer();
    ua_test::run_for(io_, 90, [&]() -> asio::awaitable<void> {
        auto recorder = std::make_shared<Recorder>();
        auto made = co_await subscribe_counter(recorder, 100);
        UA_CO_ASSERT(made);
        auto [session, subs, sub, results] = *made;
        EXPECT_TRUE(co_await eventually([&] { return recorder->counter_values().size() >= 3; }));

        server->signal(SIGUSR2);
        const std::string withheld = server->wait_line("withheld", 10'000);
        UA_CO_ASSERT(!withheld.empty());
        // The number is the last word of the line: for a line ending in " 12", rfind finds the
        // blank before it and stoul reads 12.
        const auto sequence = static_cast<std::uint32_t>(std::stoul(withheld.substr(withheld.rfind(' ') + 1)));
        // Both the flag and the number must match. A gap shows only once a later message arrives
        // with a higher number, so this can take a few publishing cycles.
        EXPECT_TRUE(co_await eventually([&] {
            for (const auto& n : recorder->notifications)
                if (n.republished && n.sequence_number == sequence) return true;
            return false;
        }));
        EXPECT_FALSE(recorder->counter_values(true).empty());
        EXPECT_EQ(sub->stats().republished, 1u);
        EXPECT_EQ(sub->stats().lost, 0u);
        co_await session->disconnect();
    });
}

TEST_F(SubscriptionPeer, SubscriptionsGoOnAfterTheServerRestarts) {
    auto server = start_peer();
    ua_test::run_for(io_, 150, [&]() -> asio::awaitable<void> {
        auto recorder = std::make_shared<Recorder>();
        auto made = co_await subscribe_counter(recorder, 100);
        UA_CO_ASSERT(made);
        auto [session, subs, sub, results] = *made;
        const auto old_id = sub->id();
        EXPECT_TRUE(co_await eventually([&] { return !recorder->counter_values().empty(); }));

        server.reset();  // killed: its sessions and subscriptions are gone with it
        // start_peer() runs before the assignment lets go of the old pointer. Without the reset
        // above, the new process would be started while the old one still held the port.
        server = start_peer();
        UA_CO_ASSERT(co_await eventually([&] { return !recorder->changes.empty(); }, 60'000));
        const auto& change = recorder->changes.front();
        EXPECT_EQ(change.kind, SubscriptionChange::Kind::Recreated);
        EXPECT_EQ(change.previous_id, old_id);
        // The new id is compared with what the subscription reports and not with old_id, because a
        // server that numbers afresh may hand out the same id again.
        EXPECT_EQ(change.subscription_id, sub->id());
        UA_CO_ASSERT(change.items.size() == 1);
        EXPECT_NE(change.items[0].monitored_item_id, 0u);
        EXPECT_EQ(sub->state(), SubscriptionState::Active);

        // Values of the new server (its counter starts again) arrive under the new id.
        recorder->notifications.clear();
        // Without the clear above, values of the old server could satisfy this at once.
        EXPECT_TRUE(co_await eventually([&] { return recorder->counter_values().size() >= 3; }));
        for (const auto& n : recorder->notifications) EXPECT_EQ(n.subscription_id, sub->id());
        co_await session->disconnect();
    });
}

TEST_F(SubscriptionPeer, NodeOpcuaDecodesOurFilters) {
    const std::vector<opc_core::NodeId> types{opc_core::NodeId{0, std::uint32_t{2782}},
                                              opc_core::NodeId{0, std::uint32_t{2915}},
                                              opc_core::NodeId{0, std::uint32_t{2955}}};
    const auto filter =
        make_event_filter({select_field(2041, {"EventId"}), condition_id_field(), select_field(2915, {"ActiveState", "Id"})},
                          types);
    // These three choices come back in the expected JSON as trigger 2, deadband type 1 and value
    // 0.25, a number that a double holds exactly.
    const auto change = data_change_filter(DataChangeTrigger::StatusValueTimestamp, DeadbandType::Absolute, 0.25);
    const auto& change_body = std::get<opc_core::ExtensionObject::Binary>(change.body).bytes;
    ASSERT_TRUE(change_body);
    ua_test::PeerProcess decoder({"node", ua_test::ua_peer_script("decode_filter.js"),
                                  hex(wire::encode_body(filter)), hex(*change_body)});
    const auto line = decoder.wait_line("{", 30'000);
    ASSERT_FALSE(line.empty());
    const auto decoded = nlohmann::json::parse(line);
    // The where clause is a flat list in which an operator 11 points at later elements: element 0
    // joins 1 and 2, element 2 joins 3 and 4, and elements 1, 3 and 4 each test one type. Both
    // sides are compared as parsed JSON, so spacing and the order of keys do not matter.
    const auto expected = nlohmann::json::parse(R"({
        "select": [
            {"type": "ns=0;i=2041", "path": ["0:EventId"], "attribute": 13},
            {"type": "ns=0;i=2782", "path": [], "attribute": 1},
            {"type": "ns=0;i=2915", "path": ["0:ActiveState", "0:Id"], "attribute": 13}],
        "where": [
            {"op": 11, "operands": [{"element": 1}, {"element": 2}]},
            {"op": 14, "operands": [{"literal": "ns=0;i=2782"}]},
            {"op": 11, "operands": [{"element": 3}, {"element": 4}]},
            {"op": 14, "operands": [{"literal": "ns=0;i=2915"}]},
            {"op": 14, "operands": [{"literal": "ns=0;i=2955"}]}],
        "dataChange": {"trigger": 2, "deadbandType": 1, "deadbandValue": 0.25}})");
    EXPECT_EQ(decoded, expected) << decoded.dump();
    // The decoder was given just the body bytes, so the type id that announces them has to be
    // checked on this side.
    EXPECT_EQ(change.type_id, (opc_core::NodeId{0, std::uint32_t{724}}));
}

}  // namespace
