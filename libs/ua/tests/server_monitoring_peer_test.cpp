// node-opcua's client against our server's monitored items: absolute and percent deadbands and
// the Status trigger, monitoring modes and triggering links on values the client writes; the
// overflow event of a full event queue, methods called on objects they do and do not belong to,
// and IsForward by the result mask; TransferSubscriptions between the sessions of one user and
// refused to another user and to an anonymous login on an unsecured channel.
#include "identity.hpp"
#include "loopback.hpp"
#include "peer_process.hpp"

#include <ua/server/service_set.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace ua;
using namespace ua::server;
using nlohmann::json;
using opc_core::Value;
using opc_core::Variant;
constexpr const char* monitoring_password = "gr33n-Lantern";

// Two writable Doubles (Level with an EURange of 0..200), a plant object whose Burst method
// raises five events at once, and an alarm instance whose Acknowledge this manager answers, as
// it answers ConditionRefresh.
class MonitoringPlant : public NodeManager {
public:
    SubscriptionEngine* engine = nullptr;
    std::uint16_t ns = 0;

    NodeId node(const char* id) const { return {ns, std::string(id)}; }
    std::string_view name() const override { return "monitoring plant"; }
    bool owns_node(const NodeId& id) const override {
        return id.namespace_index == ns || id == ns0(3875) || id == ns0(9111);
    }
    void init(AddressSpace& space) override {
        ns = space.register_namespace("urn:halvex:test:monitoring");
        auto add = [&](const char* id, wire::NodeClass c, const NodeId& parent, std::uint32_t reference) {
            Node n;
            n.id = node(id);
            n.node_class = c;
            n.browse_name = {ns, std::string(id)};
            n.display_name = {std::nullopt, std::string(id)};
            if (c == wire::NodeClass::Variable) {
                n.value.value = Value(Variant(0.0));
                n.data_type = ns0(11);
                n.access_level = n.user_access_level = access::CurrentRead | access::CurrentWrite;
            }
            n.executable = n.user_executable = c == wire::NodeClass::Method;
            space.insert(std::move(n));
            space.add_reference(parent, ns0(reference), node(id));
        };
        add("Plant", wire::NodeClass::Object, ns0(85), id::Organizes);
        space.find(node("Plant"))->event_notifier = 1;
        space.add_reference(ns0(id::Server), ns0(id::HasNotifier), node("Plant"));
        add("Level", wire::NodeClass::Variable, node("Plant"), id::HasComponent);
        add("Other", wire::NodeClass::Variable, node("Plant"), id::HasComponent);
        add("Plant.Burst", wire::NodeClass::Method, node("Plant"), id::HasComponent);
        add("Plant.Alarm", wire::NodeClass::Object, node("Plant"), 9006);  // HasCondition
        space.add_reference(node("Plant.Alarm"), ns0(id::HasTypeDefinition), ns0(9482));
        Node range;
        range.id = node("Level.EURange");
        range.node_class = wire::NodeClass::Variable;
        range.browse_name = {0, std::string("EURange")};
        range.value.value = Value(Variant(opc_core::Box<opc_core::ExtensionObject>(wire::to_extension(wire::Range{0, 200}))));
        space.insert(std::move(range));
        space.add_reference(node("Level"), ns0(id::HasProperty), node("Level.EURange"));
    }
    std::vector<std::uint32_t> write(const RequestContext&, AddressSpace& space,
                                     std::span<const wire::WriteValue> items) override {
        for (const auto& item : items) space.find(item.node_id)->value = item.value;
        return std::vector<std::uint32_t>(items.size(), status::Good);
    }
    std::vector<wire::CallMethodResult> call(const RequestContext&, AddressSpace&,
                                             std::span<const wire::CallMethodRequest> items) override {
        for (const auto& item : items) {
            if (item.method_id != node("Plant.Burst")) continue;
            for (int i = 1; i <= 5; ++i) {
                Event event;
                event.event_type = ns0(id::BaseEventType);
                event.source_node = node("Plant");
                event.fields["EventType"] = Value(Variant(event.event_type));
                event.fields["SourceName"] = Value(Variant(opc_core::NullableString("Plant")));
                event.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::string(""), std::to_string(i)}));
                engine->notify_event(node("Plant"), event);
            }
        }
        return std::vector<wire::CallMethodResult>(items.size(), wire::CallMethodResult{status::Good, {}, {}, {}});
    }
};

// The script's answer for one case against our server with the plant.
json run_case(const char* which) {
    auto plant = std::make_shared<MonitoringPlant>();
    auto config = ua_test::Loopback::make_config();
    config.identity = ua_test::identity("urn:halvex:test:server");
    ServiceConfig services;
    services.users = {{"operator", monitoring_password, false}, {"viewer", monitoring_password, false}};
    services.subscriptions.min_publishing_ms = 50;
    auto set = std::make_shared<ServiceSet>(services, config.application_uri,
                                            std::vector<std::shared_ptr<NodeManager>>{plant});
    plant->engine = &set->subscriptions();
    config.services = set;
    ua_test::ServerThread server(std::move(config));
    ua_test::PeerProcess peer({"node", ua_test::ua_peer_script("server_monitoring_client.js"),
                               server.loop.url(), which, monitoring_password});
    const std::string line = peer.wait_line("{", 60'000);
    peer.wait(line.empty() ? 0 : ua_test::exit_grace_ms);
    return json::parse(line.empty() ? "{\"error\":\"no answer within 60 s\"}" : line);
}

bool skip() {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) return true;
    return false;
}

TEST(NodeOpcuaClientOurMonitoredItems, DeadbandsTriggersModesAndTriggeringLinks) {
    if (skip()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const json out = run_case("items");
    ASSERT_FALSE(out.contains("error")) << out.dump();

    EXPECT_EQ(out["witness"], json({0, 3, 12, 15, 30}));
    EXPECT_EQ(out["absolute"], json({0, 12, 30})) << "a band of 5 around the last value reported";
    EXPECT_EQ(out["percent"], json({0, 12, 30})) << "5 % of 0..200";
    EXPECT_EQ(out["status"], json({0})) << "the Status trigger ignores values";
    EXPECT_EQ(out["no_range"], status::Bad_DeadbandFilterInvalid) << "a percent band needs an EURange";

    EXPECT_EQ(out["modes"], json({0, 0, 0, 0}));
    EXPECT_EQ(out["while_sampling"], json({0})) << "Sampling reports nothing";
    std::vector<double> moded = out["moded"];
    ASSERT_FALSE(moded.empty());
    EXPECT_EQ(moded.front(), 0);
    EXPECT_EQ(moded.back(), 10) << "leaving Disabled reports the current value";
    EXPECT_NE(std::find(moded.begin(), moded.end(), 8.0), moded.end()) << "what Sampling queued came out";
    EXPECT_EQ(std::find(moded.begin(), moded.end(), 9.0), moded.end()) << "Disabled sampled nothing";

    EXPECT_EQ(out["link"], json({0}));
    EXPECT_EQ(out["linked_before"], json::array()) << "a Sampling item waits for its trigger";
    EXPECT_EQ(out["unlink"], json({0}));
    // Its first sample and the 20 it queued, released once by the trigger; unlinked, 21 stays.
    EXPECT_EQ(out["linked"], json({10, 20}));
}

TEST(NodeOpcuaClientOurMonitoredItems, OverflowEventMethodOwnersAndBrowseDirections) {
    if (skip()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const json out = run_case("events");
    ASSERT_FALSE(out.contains("error")) << out.dump();

    EXPECT_EQ(out["burst"], 0);
    const auto& events = out["events"];
    ASSERT_EQ(events.size(), 3u) << events.dump();
    EXPECT_EQ(events[0]["type"], "ns=0;i=3035");
    EXPECT_EQ(events[0]["source"], "Internal/EventQueueOverflow");
    EXPECT_EQ(events[1]["message"], "4");
    EXPECT_EQ(events[2]["message"], "5");

    const auto& calls = out["calls"];
    EXPECT_EQ(calls["own_object"], 0);
    EXPECT_EQ(calls["other_object"], status::Bad_MethodInvalid);
    EXPECT_EQ(calls["acknowledge_alarm"], 0) << "Acknowledge belongs to the alarm through its type";
    EXPECT_EQ(calls["acknowledge_plant"], status::Bad_MethodInvalid);
    EXPECT_EQ(calls["refresh_type"], 0);
    EXPECT_EQ(calls["refresh_server"], 0) << "ConditionRefresh is taken on the Server object too";

    std::vector<bool> name_only = out["browse"]["name_only"], with_direction = out["browse"]["with_direction"];
    ASSERT_FALSE(name_only.empty());
    EXPECT_EQ(std::count(name_only.begin(), name_only.end(), true), 0);
    EXPECT_GT(std::count(with_direction.begin(), with_direction.end(), true), 0);
    EXPECT_GT(std::count(with_direction.begin(), with_direction.end(), false), 0);
}

TEST(NodeOpcuaClientOurMonitoredItems, SubscriptionsTransferToAnotherSessionOfTheSameUserOnly) {
    if (skip()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    const json out = run_case("transfer");
    ASSERT_FALSE(out.contains("error")) << out.dump();

    EXPECT_EQ(out["by_viewer"], status::Bad_UserAccessDenied);
    EXPECT_EQ(out["by_anonymous"], status::Bad_UserAccessDenied) << "anonymous needs a signed channel";
    EXPECT_EQ(out["moved"], 0);
    EXPECT_EQ(out["told"], status::Good_SubscriptionTransferred);
    EXPECT_EQ(out["published"]["subscription"], true);
    EXPECT_EQ(out["published"]["values"], json({0})) << "the current value, as the transfer asked";
}

}  // namespace
