// Whole sessions through the engine against mosquitto (Debian's 2.0, started here on a loopback
// port with a generated configuration): QoS 0, 1 and 2 both ways with the echo of the client's own
// publishes and an outbound topic alias, the Receive Maximum of both sides, a broker killed and
// started again on the same port, a saved filter that does not parse, and a Sparkplug host's STATE
// death left retained on the broker. One session joins the bench broker after its edge node's births
// and learns them by asking for a rebirth.
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/session_task.hpp>
#include <mqtt_engine/sim/sim.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace wire_test;
using namespace std::chrono_literals;
using E = EngineCommand;
using mqtt_core::QoS;

class Engine {
public:
    explicit Engine(bool with_simulator = false) {
        engine::StartInputs inputs;
        inputs.session_task = session::run_session;
        if (with_simulator) inputs.sim_starter = sim::start;
        auto started = engine::EngineHandle::start(std::move(inputs));
        EXPECT_TRUE(started) << started.error();
        handle.emplace(std::move(*started));
    }

    void send(EngineCommand command) { EXPECT_TRUE(handle->send(std::move(command))); }

    std::optional<ConnState> conn(const std::string& id) const {
        return handle->shared()->read([&](const shared::State& s) -> std::optional<ConnState> {
            if (const ConnState* c = s.find(id)) return *c;
            return std::nullopt;
        });
    }

    // Waits for the connection's state to satisfy `done`; the bound only keeps a broken build from
    // hanging the run.
    bool wait(const std::string& id, const std::function<bool(const ConnState&)>& done) const {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            auto c = conn(id);
            if (c && done(*c)) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // The running simulator's status once `done` holds for it.
    std::optional<sim::SimStatus> wait_sim(const std::function<bool(const sim::SimStatus&)>& done) const {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            auto status = handle->shared()->read([](const shared::State& s) { return s.sim_status; });
            if (status && done(*status)) return status;
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    std::optional<engine::EngineHandle> handle;
};

bool is_up(const ConnState& c) { return std::holds_alternative<SessionStatus::Up>(c.status.value); }

bool granted(const ConnState& c) {
    return !c.subscriptions.empty() &&
           std::ranges::all_of(c.subscriptions, [](const SubscriptionItem& i) { return i.state == SubscriptionItem::granted; });
}

std::uint64_t count_of(const ConnState& c, const std::string& topic) {
    auto found = c.topics.find(topic);
    return found == c.topics.end() ? 0 : found->second.count;
}

SessionSettings settings(const Mosquitto& broker, std::string client, std::vector<std::string> filters) {
    SessionSettings s = plain_settings(broker.port());
    s.conn_id = client;
    s.client_id = "hvx-" + client;
    for (auto& f : filters) s.initial_subs.push_back(SubRequest{std::nullopt, std::move(f), {QoS::ExactlyOnce, false, false, 0}});
    return s;
}

Outgoing message(std::string topic, QoS qos, std::string payload) {
    Outgoing o;
    o.topic = std::move(topic);
    o.qos = qos;
    o.payload.assign(payload.begin(), payload.end());
    return o;
}

bool publish_with_mosquitto_pub(const Mosquitto& broker, const std::string& topic, int qos, int repeat = 1) {
    return run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-t", topic, "-m", "7.5",
                        "-q", std::to_string(qos), "--repeat", std::to_string(repeat)}) == 0;
}

std::size_t rows_of(const ConnState& c, std::uint8_t type, bool outbound) {
    return static_cast<std::size_t>(std::ranges::count_if(
        c.packets, [&](const PacketRecord& r) { return r.packet_type == type && r.outbound == outbound; }));
}

TEST(MosquittoSession, QosZeroOneAndTwoBothWaysWithTheirAcknowledgements) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    Engine engine;
    engine.send(E{E::StartSession{settings(broker, "full", {"hvx/#"})}});
    ASSERT_TRUE(engine.wait("full", [](const ConnState& c) { return is_up(c) && granted(c); })) << "up and subscribed";

    engine.send(E{E::Publish{"full", message("hvx/q0", QoS::AtMostOnce, "0"), 1}});
    engine.send(E{E::Publish{"full", message("hvx/q1", QoS::AtLeastOnce, "1"), 2}});
    engine.send(E{E::Publish{"full", message("hvx/q2", QoS::ExactlyOnce, "2"), 3}});
    engine.send(E{E::Publish{"full", message("hvx/q1", QoS::AtLeastOnce, "11"), 4}});  // goes out by its alias
    ASSERT_TRUE(publish_with_mosquitto_pub(broker, "hvx/ext", 1));
    ASSERT_TRUE(engine.wait("full", [](const ConnState& c) {
        for (std::uint64_t id = 1; id <= 4; ++id) {
            const auto* r = c.find_request(id);
            if (!r || !r->echo) return false;
        }
        return count_of(c, "hvx/ext") == 1 && c.in_flight == 0 && c.inbound_in_flight == 0 && rows_of(c, 7, true) == 1;
    })) << "every publish came back and every acknowledgement arrived";

    const auto c = *engine.conn("full");
    for (std::uint64_t id : {2, 3, 4}) {
        EXPECT_EQ(c.find_request(id)->status, (std::variant<RequestStage, std::string>(RequestStage::Acknowledged))) << id;
        EXPECT_EQ(c.find_request(id)->ack_code, 0) << id;
        EXPECT_TRUE(c.find_request(id)->echo->same_payload) << id;
    }
    EXPECT_EQ(count_of(c, "hvx/q1"), 2u);
    EXPECT_EQ(c.topics.at("hvx/q2").last->qos, 2);
    ASSERT_TRUE(c.topics.at("hvx/ext").last);
    EXPECT_EQ(c.topics.at("hvx/ext").samples.size(), 1u) << "\"7.5\" is a number";
    EXPECT_GE(c.aliases_in_use, 1u) << "mosquitto takes topic aliases: " << c.negotiated->topic_alias_maximum;
    EXPECT_EQ(rows_of(c, 6, true), 1u) << "PUBREL for our QoS 2 publish";
    EXPECT_EQ(rows_of(c, 7, false), 1u) << "its PUBCOMP";
    EXPECT_EQ(rows_of(c, 6, false), 1u) << "PUBREL for the QoS 2 message mosquitto delivered";
    EXPECT_EQ(rows_of(c, 7, true), 1u) << "our PUBCOMP";
    EXPECT_EQ(c.inbound_in_flight, 0u);
    EXPECT_TRUE(is_up(c));
}

TEST(MosquittoSession, HeldAcknowledgementsKeepTheBrokerWithinOurReceiveMaximum) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    Engine engine;
    SessionSettings s = settings(broker, "held", {"hvx/rm"});
    s.receive_maximum = 2;
    engine.send(E{E::StartSession{s}});
    ASSERT_TRUE(engine.wait("held", [](const ConnState& c) { return is_up(c) && granted(c); }));
    engine.send(E{E::HoldAcks{"held", true}});
    ASSERT_TRUE(engine.wait("held", [](const ConnState& c) { return c.hold_acks; }));
    ASSERT_TRUE(publish_with_mosquitto_pub(broker, "hvx/rm", 1, 4));
    ASSERT_TRUE(engine.wait("held", [](const ConnState& c) { return c.inbound_in_flight == 2; }))
        << "two messages wait for their PUBACK";
    engine.send(E{E::HoldAcks{"held", false}});
    ASSERT_TRUE(engine.wait("held", [](const ConnState& c) { return count_of(c, "hvx/rm") == 4 && c.inbound_in_flight == 0; }))
        << "the rest follow once the held PUBACKs are sent";
    EXPECT_TRUE(is_up(*engine.conn("held"))) << "mosquitto never went past our Receive Maximum";
}

TEST(MosquittoSession, TheBrokersReceiveMaximumQueuesOurPublishes) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\nmax_inflight_messages 1\n");
    ASSERT_TRUE(broker.running());
    Engine engine;
    engine.send(E{E::StartSession{settings(broker, "window", {})}});
    ASSERT_TRUE(engine.wait("window", is_up));
    EXPECT_EQ(engine.conn("window")->negotiated->receive_maximum, 1);
    for (std::uint64_t id = 1; id <= 5; ++id) engine.send(E{E::Publish{"window", message("hvx/w", QoS::AtLeastOnce, "w"), id}});
    ASSERT_TRUE(engine.wait("window", [](const ConnState& c) {
        for (std::uint64_t id = 1; id <= 5; ++id)
            if (!c.find_request(id) || c.find_request(id)->status != std::variant<RequestStage, std::string>(RequestStage::Acknowledged))
                return false;
        return true;
    }));
    EXPECT_TRUE(is_up(*engine.conn("window")));
}

TEST(MosquittoSession, ABrokerKilledAndStartedAgainGetsTheSessionBackSubscribed) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    Engine engine;
    engine.send(E{E::StartSession{settings(broker, "back", {"plant/#"})}});
    ASSERT_TRUE(engine.wait("back", [](const ConnState& c) { return is_up(c) && granted(c); }));

    broker.kill();
    ASSERT_TRUE(engine.wait("back", [](const ConnState& c) {
        const auto* r = std::get_if<SessionStatus::Reconnecting>(&c.status.value);
        return r && r->attempt == 1;
    })) << "the lost session waits for its first reconnect";
    ASSERT_TRUE(broker.start()) << "mosquitto listens on the same port again";
    ASSERT_TRUE(engine.wait("back", [](const ConnState& c) { return is_up(c) && granted(c) && c.reconnects == 1; }))
        << "up again, with its subscription sent again to a broker that kept no session";

    ASSERT_TRUE(publish_with_mosquitto_pub(broker, "plant/line-a", 0));
    ASSERT_TRUE(engine.wait("back", [](const ConnState& c) { return count_of(c, "plant/line-a") == 1; }));
}

TEST(MosquittoSession, AFilterThatDoesNotParseIsRefusedAndTheSessionStaysUp) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    for (mqtt_core::Version version : {mqtt_core::Version::V5, mqtt_core::Version::V311}) {
        Engine engine;
        SessionSettings s = settings(broker, "bad-filter", {"plant/#/pumps", "plant/#"});
        s.version = version;
        engine.send(E{E::StartSession{s}});
        ASSERT_TRUE(engine.wait("bad-filter", [](const ConnState& c) {
            return is_up(c) && c.subscriptions.size() == 2 && c.subscriptions[0].state == SubscriptionItem::refused &&
                   c.subscriptions[1].state == SubscriptionItem::granted;
        })) << "mosquitto closes a connection that sends it \"plant/#/pumps\"";
        const auto c = *engine.conn("bad-filter");
        EXPECT_EQ(c.subscriptions[0].code, std::nullopt) << "no SUBACK came, so there is no SUBACK code";
        EXPECT_EQ(c.subscriptions[0].unsent_reason, "# must be the whole last level");
        EXPECT_EQ(rows_of(c, 8, true), 1u) << "only the good filter went out";
        ASSERT_TRUE(publish_with_mosquitto_pub(broker, "plant/line-a", 1));
        ASSERT_TRUE(engine.wait("bad-filter", [](const ConnState& c) { return count_of(c, "plant/line-a") == 1; }));
        // Taking it away again asks nothing of the broker, which would close the connection on it.
        engine.send(E{E::Unsubscribe{"bad-filter", "plant/#/pumps"}});
        engine.send(E{E::Unsubscribe{"bad-filter", "plant/#"}});
        ASSERT_TRUE(engine.wait("bad-filter", [](const ConnState& c) { return c.subscriptions.empty(); }));
        EXPECT_EQ(rows_of(*engine.conn("bad-filter"), 10, true), 1u);
        EXPECT_TRUE(is_up(*engine.conn("bad-filter")));
        EXPECT_EQ(engine.conn("bad-filter")->reconnects, 0u);
    }
}

TEST(MosquittoSession, NoLocalOnASharedSubscriptionIsKeptBackAndTheSessionStaysUp) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    const std::string shared = "$share/line/plant/#";
    const auto only_the_plain_filter = [](const ConnState& c) {
        return is_up(c) && c.subscriptions.size() == 2 && c.subscriptions[0].state == SubscriptionItem::refused &&
               c.subscriptions[1].state == SubscriptionItem::granted;
    };
    Engine engine;
    SessionSettings s = settings(broker, "no-local", {shared, "plant/#"});
    s.initial_subs[0].opts.no_local = true;
    engine.send(E{E::StartSession{s}});
    ASSERT_TRUE(engine.wait("no-local", only_the_plain_filter))
        << "mosquitto closes a connection that asks for No Local on a shared subscription";
    auto c = *engine.conn("no-local");
    EXPECT_EQ(c.subscriptions[0].code, std::nullopt);
    EXPECT_EQ(c.subscriptions[0].unsent_reason, "No Local is not allowed on a shared subscription");
    EXPECT_EQ(rows_of(c, 8, true), 1u) << "only the plain filter went out";
    ASSERT_TRUE(publish_with_mosquitto_pub(broker, "plant/line-a", 1));
    ASSERT_TRUE(engine.wait("no-local", [](const ConnState& c) { return count_of(c, "plant/line-a") == 1; }));

    // Without No Local the shared subscription goes out and is granted.
    engine.send(E{E::Subscribe{"no-local", SubRequest{std::nullopt, shared, {QoS::AtLeastOnce, false, false, 0}}}});
    ASSERT_TRUE(engine.wait("no-local", [](const ConnState& c) { return granted(c) && c.subscriptions.size() == 2; }));
    c = *engine.conn("no-local");
    EXPECT_EQ(c.subscriptions[0].unsent_reason, std::nullopt);
    EXPECT_TRUE(is_up(c));
    EXPECT_EQ(c.reconnects, 0u);

    // MQTT 3.1.1 has no No Local: the option never reaches the wire, and the filter is sent.
    Engine v311;
    s.conn_id = s.client_id = "no-local-311";
    s.version = mqtt_core::Version::V311;
    v311.send(E{E::StartSession{s}});
    ASSERT_TRUE(v311.wait("no-local-311", [](const ConnState& c) { return is_up(c) && granted(c) && c.subscriptions.size() == 2; }));
}

TEST(MosquittoSession, ASparkplugHostThatLeavesLeavesItsDeathRetained) {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    Engine engine;
    SessionSettings host = settings(broker, "host", {});
    host.sparkplug_host_id = "scada-1";
    engine.send(E{E::StartSession{host}});
    ASSERT_TRUE(engine.wait("host", is_up));
    const auto will = engine.conn("host")->last_connect->will->payload;
    engine.send(E{E::Disconnect{"host", false}});
    ASSERT_TRUE(engine.wait("host", [](const ConnState& c) { return std::holds_alternative<SessionStatus::Disconnected>(c.status.value); }));

    engine.send(E{E::StartSession{settings(broker, "edge", {"spBv1.0/STATE/#"})}});
    ASSERT_TRUE(engine.wait("edge", [](const ConnState& c) { return count_of(c, "spBv1.0/STATE/scada-1") == 1; }));
    const ConnState edge = *engine.conn("edge");
    const auto& last = edge.topics.at("spBv1.0/STATE/scada-1").last;
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->retain);
    EXPECT_EQ(last->payload, will) << "{\"online\":false} with the will's timestamp, retained";
}

// The edge node has sent its births before the session subscribes, and NBIRTH and DBIRTH are not
// retained: the first data message without a birth makes the session ask the node for a rebirth,
// once, and the node and both devices come online from the births that answer it.
TEST(BenchSession, DataWithoutBirthsAsksTheEdgeNodeForARebirth) {
    Engine engine(true);
    auto config = std::make_shared<SimConfig>();
    config->sys_interval_ms = 0;
    config->time_scale = 0.05;  // data every 50 to 100 ms
    engine.send(E{E::StartSim{config}});
    const auto status = engine.wait_sim([](const sim::SimStatus& s) { return s.edge_online; });
    ASSERT_TRUE(status) << "the edge node has connected and sent its births";

    SessionSettings s = plain_settings(status->listen_address.port());
    s.conn_id = "viewer";
    s.client_id = "hvx-viewer";
    s.ask_rebirth = true;
    s.initial_subs.push_back(SubRequest{std::nullopt, "spBv1.0/Bench/#", {QoS::AtMostOnce, false, false, 0}});
    engine.send(E{E::StartSession{s}});
    const auto online = [](const ConnState& c) {
        auto node = c.sparkplug.nodes.find({"Bench", "bench-edge"});
        if (node == c.sparkplug.nodes.end() || !node->second.born || node->second.devices.size() != 2) return false;
        return std::ranges::all_of(node->second.devices, [](const auto& d) { return d.second.born; });
    };
    ASSERT_TRUE(engine.wait("viewer", online)) << "the node and both devices were born";

    const auto c = *engine.conn("viewer");
    const auto rebirths = std::ranges::count_if(c.packets, [](const PacketRecord& r) {
        return r.outbound && r.topic == "spBv1.0/Bench/NCMD/bench-edge";
    });
    EXPECT_EQ(rebirths, 1) << "one request, not one per data message";
}

}  // namespace

