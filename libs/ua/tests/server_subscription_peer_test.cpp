// node-opcua's client against our server's subscriptions: intervals revised to 10 ms, 1,000 ms
// and 250 ms, values pushed by a test tick arriving in order, an event subscription on the
// Server object receiving a condition raised two levels below it, ConditionRefresh, the results
// of Acknowledge and Confirm, node-opcua's Republish after the server withheld one response
// and dropped the connection, and an alarm client's event filter made from the fields it found
// by browsing the event and condition types.
#include "loopback.hpp"
#include "peer_process.hpp"
#include "subscription_fixture.hpp"

#include <ua/server/service_set.hpp>
#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <asio/steady_timer.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace ua;
using namespace ua::server;
using nlohmann::json;
using opc_core::Value;
using opc_core::Variant;

const NodeId counter{2, "Counter"};
const NodeId slow{2, "Slow"};
const NodeId plant{2, "Plant"};
const NodeId tank{2, "Plant.Tank"};
const NodeId condition{2, "Plant.Tank.LevelHigh"};

// One alarm condition on the tank, its methods answered the way the bench answers them.
class TestAlarms : public NodeManager {
public:
    SubscriptionEngine* engine = nullptr;
    bool active = true, acked = false, confirmed = false;
    std::uint64_t serial = 0;
    opc_core::ByteString event_id;

    std::string_view name() const override { return "test-alarms"; }
    bool owns_node(const NodeId& node) const override {
        const auto* n = std::get_if<std::uint32_t>(&node.identifier);
        return node.namespace_index == 0 && n && (*n == 3875 || *n == 9111 || *n == 9113);
    }
    void init(AddressSpace& space) override {
        space.register_namespace("urn:halvex:test:alarms");
        auto add = [&](const NodeId& id, wire::NodeClass c, const char* browse) {
            Node node;
            node.id = id;
            node.node_class = c;
            node.browse_name = {2, std::string(browse)};
            node.display_name = {std::nullopt, std::string(browse)};
            if (c == wire::NodeClass::Variable) {
                node.value.value = Value(Variant(0.0));
                node.data_type = ns0(11);
            }
            return space.insert(std::move(node));
        };
        add(counter, wire::NodeClass::Variable, "Counter");
        add(slow, wire::NodeClass::Variable, "Slow");
        space.find(slow)->minimum_sampling_interval = 1000;
        add(plant, wire::NodeClass::Object, "Plant");
        space.find(plant)->event_notifier = 1;
        add(tank, wire::NodeClass::Object, "Tank");
        add(condition, wire::NodeClass::Object, "LevelHigh");
        space.add_reference(ns0(85), ns0(id::Organizes), plant);
        space.add_reference(ns0(id::Server), ns0(id::HasNotifier), plant);
        space.add_reference(plant, ns0(id::HasEventSource), tank);
        space.add_reference(tank, ns0(9006), condition);
        // An ExclusiveLevelAlarmType instance: Acknowledge and Confirm belong to it through its type.
        space.add_reference(condition, ns0(id::HasTypeDefinition), ns0(9482));
    }

    opc_core::ByteString next_id() {
        ++serial;
        opc_core::ByteString id(8);
        for (int i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(serial >> (8 * (7 - i)));
        return id;
    }
    Event base(std::uint32_t type, const std::string& message, opc_core::ByteString id) {
        Event e;
        e.event_type = ns0(type);
        e.source_node = tank;
        e.fields["EventId"] = Value(Variant(opc_core::NullableByteString(std::move(id))));
        e.fields["EventType"] = Value(Variant(ns0(type)));
        e.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::string(""), message}));
        e.fields["Severity"] = Value(Variant(std::uint16_t{700}));
        return e;
    }
    Event condition_event() {
        Event e = base(9482, "Tank level high", event_id);
        e.condition_id = condition;
        e.fields["ActiveState/Id"] = Value(Variant(active));
        e.fields["AckedState/Id"] = Value(Variant(acked));
        e.fields["ConfirmedState/Id"] = Value(Variant(confirmed));
        e.fields["Retain"] = Value(Variant(active || !acked || !confirmed));
        return e;
    }
    void raise() {
        event_id = next_id();
        engine->notify_event(tank, condition_event());
    }

    std::vector<wire::CallMethodResult> call(const RequestContext& context, AddressSpace&,
                                             std::span<const wire::CallMethodRequest> items) override {
        std::vector<wire::CallMethodResult> out;
        for (const auto& item : items) out.push_back(call_one(context, item));
        return out;
    }

    wire::CallMethodResult call_one(const RequestContext& context, const wire::CallMethodRequest& item) {
        const auto method = std::get<std::uint32_t>(item.method_id.identifier);
        const auto args = item.inputs();
        if (method == 3875) {
            if (args.empty()) return {status::Bad_ArgumentsMissing, {}, {}, {}};
            const auto* id = args.size() == 1 && args[0].scalar() ? std::get_if<std::uint32_t>(args[0].scalar()) : nullptr;
            if (!id) return {status::Bad_InvalidArgument, {}, {}, {}};
            if (item.object_id != ns0(2782) && item.object_id != ns0(id::Server)) return {status::Bad_NodeIdInvalid, {}, {}, {}};
            std::vector<Event> events{base(2787, "refresh started", next_id())};
            if (active || !acked || !confirmed) events.push_back(condition_event());
            events.push_back(base(2788, "refresh finished", next_id()));
            return {engine->condition_refresh(context.session_id, *id, events), {}, {}, {}};
        }
        if (args.size() < 2) return {status::Bad_ArgumentsMissing, {}, {}, {}};
        const auto* given = args[0].scalar() ? std::get_if<opc_core::NullableByteString>(args[0].scalar()) : nullptr;
        if (item.object_id != condition) return {status::Bad_NodeIdUnknown, {}, {}, {}};
        if (!given || given->value_or(opc_core::ByteString{}) != event_id) return {status::Bad_EventIdUnknown, {}, {}, {}};
        if (method == 9111) {
            if (acked) return {status::Bad_ConditionBranchAlreadyAcked, {}, {}, {}};
            acked = true;
        } else {
            if (!acked) return {status::Bad_InvalidState, {}, {}, {}};
            if (confirmed) return {status::Bad_ConditionBranchAlreadyConfirmed, {}, {}, {}};
            confirmed = true;
        }
        raise();
        return {status::Good, {}, {}, {}};
    }
};

// Every 10 ms: the next counter value unless `hold` says to wait with it; once an event item
// exists, the alarm. Runs until `stop`.
struct TestTick {
    asio::steady_timer timer;
    ServiceSet& services;
    TestAlarms& alarms;
    std::function<bool(double next)> hold;
    double value = 0;
    bool raised = false;
    bool stopped = false;
    TestTick(asio::io_context& io, ServiceSet& s, TestAlarms& a, std::function<bool(double)> h)
        : timer(io), services(s), alarms(a), hold(std::move(h)) {
        arm();
    }
    // A wait that expired before the cancel still runs its handler, with success: the flag,
    // not the cancel, keeps that handler from arming the timer again and the io_context running.
    void stop() {
        stopped = true;
        timer.cancel();
    }
    void arm() {
        timer.expires_after(std::chrono::milliseconds(10));
        timer.async_wait([this](std::error_code ec) {
            if (ec || stopped) return;
            const std::pair<NodeId, opc_core::DataValue> next{counter, {Value(Variant(value + 1)), {}, {}, {}, {}, {}}};
            if (!hold(value + 1)) {
                value += 1;
                services.push_values(std::span(&next, 1));
            }
            auto& engine = services.subscriptions();
            for (std::uint32_t id = 1; id < 16 && !raised; ++id)
                if (!engine.event_items(id).empty()) {
                    alarms.raise();
                    raised = true;
                }
            arm();
        });
    }
};

// What a node-opcua script printed and how it ended.
struct PeerRun {
    std::string line;
    std::optional<int> exit_status;
};

// Our server with `services` on loopback, ticking, while `script` runs against it.
PeerRun run_against(const char* script, ua::server::ServerConfig config, ServiceSet& services, TestAlarms& alarms,
                    std::function<bool(double)> hold) {
    ua_test::Loopback loop(std::move(config));
    TestTick tick(loop.io, services, alarms, std::move(hold));
    std::thread thread([&] { loop.io.run(); });
    ua_test::PeerProcess peer({"node", ua_test::ua_peer_script(script), loop.url()});
    PeerRun run{peer.wait_line("{", 60'000), std::nullopt};
    // The script ends once it has answered; one that gave no answer is killed at once.
    run.exit_status = peer.wait(run.line.empty() ? 0 : ua_test::exit_grace_ms);
    asio::post(loop.io, [&] {
        tick.stop();
        loop.server.stop();
    });
    thread.join();
    return run;
}

// The script's answer, when it gave one without an error and ended well.
testing::AssertionResult answered(const PeerRun& run, json& out) {
    auto failed = [] { return testing::AssertionFailure() << "node-opcua's client "; };
    if (run.line.empty()) return failed() << "gave no answer within 60 s and was killed";
    out = json::parse(run.line);
    if (out.contains("error")) return failed() << out.dump();
    if (!run.exit_status) return failed() << "did not end after its answer and was killed";
    if (*run.exit_status != 0) return failed() << "ended with " << *run.exit_status;
    return testing::AssertionSuccess();
}

// Whether a Publish response carries `value` among its data changes.
bool carries(const wire::PublishResponse& response, double value) {
    return std::ranges::any_of(ua_test::values_of(response.notification_message), [&](const opc_core::DataValue& v) {
        const auto* scalar = v.value ? v.value->scalar() : nullptr;
        const auto* number = scalar ? std::get_if<double>(scalar) : nullptr;
        return number && *number == value;
    });
}

struct PeerServer {
    std::shared_ptr<TestAlarms> alarms = std::make_shared<TestAlarms>();
    ua::server::ServerConfig config = ua_test::Loopback::make_config();
    std::shared_ptr<ServiceSet> services = std::make_shared<ServiceSet>(
        ServiceConfig{}, config.application_uri, std::vector<std::shared_ptr<NodeManager>>{alarms});
    PeerServer() {
        alarms->engine = &services->subscriptions();
        config.services = services;
    }
};

TEST(NodeOpcuaClientOurSubscriptions, ValuesEventsConditionMethodsAndRepublish) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    PeerServer server;
    auto& services = server.services;
    auto& alarms = server.alarms;
    // node-opcua republishes from the last sequence number it saw: a message it received on the
    // new channel before its Republish (a Publish it sent again after the break would fetch one)
    // would hide the gap from it. So the message withheld is the one that carries the last value
    // before a pause, and the values wait from that value until the message was republished (the
    // subscription's keep-alive, in the script, is far off). A value pushed before the message
    // but sampled after it would be such a message. The pause begins at the third data message
    // after the client has made all its items, while it waits, so that no other request of it is
    // lost when the connection drops.
    int data_messages = 0;
    bool pausing = false;
    std::optional<double> last_before_pause;
    std::uint32_t withheld = 0;
    services->subscriptions().set_delivery_hook([&](const wire::PublishResponse& r) {
        if (r.subscription_id != 1 || !alarms->serial) return SubscriptionEngine::Delivery::Send;
        if (++data_messages == 3) pausing = true;
        if (!last_before_pause || !carries(r, *last_before_pause)) return SubscriptionEngine::Delivery::Send;
        withheld = r.notification_message.sequence_number;
        return SubscriptionEngine::Delivery::WithholdAndClose;
    });
    const PeerRun run = run_against("server_subscription_client.js", server.config, *services, *alarms,
                                    [&](double next) {
                                        if (withheld != 0) {
                                            const auto* sub = services->subscriptions().find(1);
                                            return sub && sub->republished() == 0;
                                        }
                                        if (last_before_pause) return true;
                                        if (pausing) last_before_pause = next;
                                        return false;
                                    });
    json out;
    ASSERT_TRUE(answered(run, out));

    EXPECT_EQ(out["publishing_interval"], 250);
    EXPECT_EQ(out["sampling"], json({10, 1000}));
    // Values arrive in order of their messages' sequence numbers, none twice.
    const auto& values = out["values"];
    ASSERT_FALSE(values.empty());
    for (std::size_t i = 1; i < values.size(); ++i)
        ASSERT_LT(values[i - 1].get<double>(), values[i].get<double>()) << i << " " << out["sequences"].dump();
    // The session was reactivated, not replaced, and the withheld message came back by Republish:
    // the sequence numbers have no gap.
    EXPECT_GE(out["reconnected"].get<int>(), 1);
    EXPECT_EQ(out["subscription_ids"], json({1, 1})) << "the client made a new subscription";
    EXPECT_NE(withheld, 0u);
    std::set<std::uint32_t> sequences;
    for (const auto& s : out["sequences"]) sequences.insert(s.get<std::uint32_t>());
    EXPECT_TRUE(sequences.contains(withheld)) << out["sequences"].dump();
    EXPECT_EQ(*sequences.rbegin() - *sequences.begin() + 1, sequences.size()) << out["sequences"].dump();
    EXPECT_GT(*sequences.rbegin(), withheld) << "publishing did not go on after the Republish";

    json select(8, 0);
    select[7] = status::Bad_BrowseNameInvalid;
    EXPECT_EQ(out["select_results"], select);
    const auto& events = out["events"];
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0]["condition"], "ns=2;s=Plant.Tank.LevelHigh");
    EXPECT_EQ(events[0]["type"], "ns=0;i=9482");
    EXPECT_EQ(events[0]["active"], true);
    EXPECT_EQ(events[0]["acked"], false);
    EXPECT_EQ(events[0]["missing"], 0);  // a field the type lacks: null

    EXPECT_EQ(out["refresh"], 0);
    const std::size_t before = out["events_before_refresh"].get<std::size_t>();
    ASSERT_GE(events.size(), before + 3);
    EXPECT_EQ(events[before]["type"], "ns=0;i=2787");
    EXPECT_EQ(events[before + 1]["condition"], "ns=2;s=Plant.Tank.LevelHigh");
    EXPECT_EQ(events[before + 1]["eventId"], events[0]["eventId"]);  // the condition's latest event, not a new one
    EXPECT_EQ(events[before + 2]["type"], "ns=0;i=2788");

    const auto& m = out["methods"];
    EXPECT_EQ(m["confirm_first"], status::Bad_InvalidState);
    EXPECT_EQ(m["acknowledge"], 0);
    EXPECT_EQ(m["acknowledge_again"], status::Bad_ConditionBranchAlreadyAcked);
    EXPECT_EQ(m["confirm"], 0);
    EXPECT_EQ(m["confirm_again"], status::Bad_ConditionBranchAlreadyConfirmed);
    EXPECT_EQ(m["stale_event_id"], status::Bad_EventIdUnknown);
    EXPECT_EQ(events.back()["acked"], true);
    EXPECT_EQ(events.back()["confirmed"], true);
}

TEST(NodeOpcuaClientOurSubscriptions, AnAlarmClientSelectsTheFieldsItFindsByBrowsingTheTypes) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    PeerServer server;
    const PeerRun run = run_against("event_type_fields_client.js", server.config, *server.services, *server.alarms,
                                    [](double) { return false; });
    json out;
    ASSERT_TRUE(answered(run, out));

    // The fields of the alarm type and of every type above it, as node-opcua names them.
    std::set<std::string> fields;
    for (const auto& f : out["fields"]) fields.insert(f.get<std::string>());
    for (const char* expected :
         {"EventId", "EventType", "SourceNode", "SourceName", "Time", "ReceiveTime", "LocalTime", "Message", "Severity",
          "ConditionClassId", "ConditionName", "BranchId", "Retain", "EnabledState", "EnabledState.Id", "Quality",
          "Quality.SourceTimestamp", "LastSeverity", "Comment", "ClientUserId", "AckedState", "AckedState.Id",
          "ConfirmedState.Id", "ActiveState", "ActiveState.Id", "ActiveState.TransitionTime", "InputNode",
          "SuppressedOrShelved", "ConditionId"})
        EXPECT_TRUE(fields.contains(expected)) << expected << " in " << out["fields"].dump();
    // Every field it found is one the filter may select.
    EXPECT_EQ(out["select_results"], json(std::vector<int>(out["fields"].size(), 0)));
    const auto& event = out["event"];
    EXPECT_EQ(event["EventType"], "ns=0;i=9482");
    EXPECT_EQ(event["Message"], "Tank level high");
    EXPECT_EQ(event["Severity"], 700);
    EXPECT_EQ(event["ActiveState.Id"], true);
    EXPECT_EQ(event["AckedState.Id"], false);
    EXPECT_EQ(event["ConfirmedState.Id"], false);
    EXPECT_EQ(event["Retain"], true);
    EXPECT_EQ(event["ConditionId"], "ns=2;s=Plant.Tank.LevelHigh");
    EXPECT_EQ(event["EventId"], "0000000000000001");
}

}  // namespace
