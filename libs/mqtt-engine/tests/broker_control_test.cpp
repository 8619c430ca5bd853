// The simulator's control over its broker: where it may listen, the restart pause, the retained storm,
// the fault set, the $SYS topics and the status snapshot.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_engine/sim/broker_connection.hpp>

#include <gtest/gtest.h>

namespace broker_test {
namespace {

namespace sim = mqtt_engine::sim;

// Incomplete and Failure both report length 0. A Packet's length covers the header and body only,
// so bytes already read of the next packet stay out of it.
TEST(BrokerFrames, RemainingLengthAndSizeLimits) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        sim::broker::FrameTake::Kind kind;
        std::size_t length;
    };
    using K = sim::broker::FrameTake;
    // Two worked lengths: 0x30 0x02 'a' 'b' is 2 header bytes plus 2 body bytes, so 4, and the
    // 0xC0 behind them starts the next packet. 0x81 0x80 0x80 0x08 is 1 + 8 x 2,097,152 =
    // 16,777,217, refused from the header alone, before any body byte has come.
    const std::vector<Case> cases{
        {{0xC0}, K::Incomplete, 0},
        {{0xC0, 0x00}, K::Packet, 2},
        {{0x30, 0x03, 'a', 'b'}, K::Incomplete, 0},
        {{0x30, 0x02, 'a', 'b', 0xC0}, K::Packet, 4},
        {{0x30, 0x80}, K::Incomplete, 0},
        {{0x30, 0x80, 0x80, 0x80, 0x80}, K::Failure, 0},     // a fifth length byte
        {{0x30, 0x81, 0x80, 0x80, 0x08}, K::Failure, 0},     // 16,777,217 + header bytes
        {{0x30, 0xFA, 0xFF, 0xFF, 0x07}, K::Incomplete, 0},  // 16,777,210 + 5 = within the limit
    };
    for (const auto& c : cases) {
        const auto got = sim::broker::take_frame(c.bytes);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.length, c.length);
    }
}

TEST(BrokerControl, OnlyLoopbackUnlessConfirmedWithCredentials) {
    SimConfig config = RunningBroker::quiet_config();
    // Port 0 lets the system pick a free port, which is why the last check only asks that the port
    // is not 0.
    config.listen = {asio::ip::make_address_v4("0.0.0.0"), 0};
    EXPECT_THROW(RunningBroker{config}, std::runtime_error);
    config.confirm_non_loopback = true;
    EXPECT_THROW(RunningBroker{config}, std::runtime_error);  // still an open door
    // The same config is changed step by step, so this shows that the confirmation and the
    // credentials are needed together.
    config.credentials = std::pair<std::string, std::string>{"u", "p"};
    RunningBroker broker(config);
    EXPECT_NE(broker.port(), 0);
}

TEST(BrokerControl, ClientsBeyondTheLimitAreClosedAtOnce) {
    RunningBroker broker;
    // Every admitted client has sent its CONNECT, so none makes room for a newcomer.
    std::vector<std::unique_ptr<TestClient>> clients;
    // The cap comes from the running broker, not from a constant, so the loop fills exactly the
    // places there are.
    for (std::size_t i = 0; i < broker.core().connection_cap; ++i) {
        clients.push_back(std::make_unique<TestClient>(broker.port(), Version::V311));
        ASSERT_TRUE(clients.back()->connect(make_connect("c" + std::to_string(i), Version::V311))) << i;
    }
    // This client sends nothing, so the close can only come from the broker turning the connection
    // away.
    TestClient extra(broker.port(), Version::V311);
    EXPECT_TRUE(extra.closed_within(5000));
    // One of the admitted clients is still served.
    ASSERT_TRUE(clients.back()->send(PingReq{}));
    const auto pong = clients.back()->receive();
    EXPECT_TRUE(pong && std::holds_alternative<PingResp>(*pong));
}

TEST(BrokerControl, StatusAndSysTopics) {
    SimConfig config = RunningBroker::quiet_config();
    // A short interval, so that the periodic counters follow soon after the subscription.
    config.sys_interval_ms = 100;
    RunningBroker broker(config);
    TestClient sub(broker.port(), Version::V311);
    ASSERT_TRUE(sub.connect(make_connect("sys", Version::V311)));
    // The filter has to name $SYS: in MQTT a plain "#" does not match topics that begin with "$".
    ASSERT_TRUE(sub.subscribe(1, {filter("$SYS/#", 0)}));
    auto version = sub.receive_publish();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->topic, "$SYS/broker/version");
    EXPECT_EQ(text(version->payload), "halvex-sim 0.2.0");
    // The retain flag shows that this copy was stored before the subscription and delivered
    // because of it.
    EXPECT_TRUE(version->retain);
    std::vector<std::string> topics;
    for (int i = 0; i < 3; ++i) {
        auto p = sub.receive_publish();
        ASSERT_TRUE(p);
        topics.push_back(p->topic + "=" + text(p->payload));
    }
    EXPECT_EQ(topics[0], "$SYS/broker/clients/connected=1");
    // The one retained message is the version received above.
    EXPECT_EQ(topics[1], "$SYS/broker/retained messages/count=1");
    // rfind with position 0 tests for a prefix; the number behind it is left open.
    EXPECT_EQ(topics[2].rfind("$SYS/broker/messages/routed=", 0), 0u);

    const sim::SimStatus status = sim::status(broker.shared());
    EXPECT_EQ(status.broker_url, "mqtt://127.0.0.1:" + std::to_string(broker.port()));
    ASSERT_EQ(status.clients.size(), 1u);
    EXPECT_EQ(status.clients[0].client_id, "sys");
    EXPECT_EQ(status.clients[0].version, "3.1.1");
    EXPECT_EQ(status.clients[0].subscriptions, 1u);
}

TEST(BrokerControl, RestartPauseDropsSessionsAndKeepsRetained) {
    SimConfig config = RunningBroker::quiet_config();
    // The pause has to last long enough for the status check and the refused connection below to
    // fall inside it.
    config.restart_delay_ms = 1500;
    RunningBroker broker(config);
    TestClient v5(broker.port(), Version::V5);
    TestClient v3(broker.port(), Version::V311);
    Connect keep = make_connect("keep", Version::V5, false);
    // With an expiry of 600 s the session would outlive an ordinary disconnect, so its absence at
    // the end shows that the restart dropped it.
    keep.props.push_back(SessionExpiryInterval{600});
    ASSERT_TRUE(v5.connect(keep));
    ASSERT_TRUE(v3.connect(make_connect("old", Version::V311)));
    ASSERT_TRUE(v5.publish(message("kept", "r", 1, 1, true)));
    // Waits for the answer to the QoS 1 publish, so that the retained message has reached the
    // broker before the restart begins.
    ASSERT_TRUE(v5.receive());

    broker.fault(sim::SimFault::BrokerRestart, true);
    auto bye = v5.receive();
    ASSERT_TRUE(bye && std::holds_alternative<Disconnect>(*bye));
    // 0x8B is the MQTT 5 reason code "Server shutting down".
    EXPECT_EQ(std::get<Disconnect>(*bye).reason, 0x8B);
    EXPECT_EQ(std::get<Disconnect>(*bye).props.reason_string(), "broker restarting");
    EXPECT_TRUE(v5.closed_within(3000));
    EXPECT_TRUE(v3.closed_within(3000));  // no DISCONNECT for MQTT 3.1.1: the first byte is the end
    EXPECT_TRUE(sim::status(broker.shared()).restarting);

    TestClient during(broker.port(), Version::V5);
    EXPECT_FALSE(during.connect(make_connect("during", Version::V5)));

    // The restart fault leaves the set by itself when the pause is over; the test never switches
    // it off.
    ASSERT_TRUE(eventually([&] { return sim::status(broker.shared()).faults.empty(); }));
    const auto after = sim::status(broker.shared());
    EXPECT_FALSE(after.restarting);
    EXPECT_EQ(after.retained_topics, (std::vector<std::string>{"kept"}));
    TestClient back(broker.port(), Version::V5);
    auto ack = back.connect(keep);
    ASSERT_TRUE(ack);
    EXPECT_FALSE(ack->session_present);
}

// Subscribers that stop reading leave the broker with writes that cannot finish: one of them
// vanishes with a reset in the middle, the other is still stuck when the broker stops. Neither may
// disturb the clients that remain (and, in the sanitizer build, neither may touch freed memory).
TEST(BrokerControl, ClientsEndingWhileWritesAreUnderWay) {
    // Held by pointer so that the test can destroy the broker while the clients still exist.
    auto broker = std::make_unique<RunningBroker>();
    TestClient crashing(broker->port(), Version::V311);
    TestClient stuck(broker->port(), Version::V311);
    TestClient publisher(broker->port(), Version::V311);
    ASSERT_TRUE(crashing.connect(make_connect("crashing", Version::V311)));
    ASSERT_TRUE(stuck.connect(make_connect("stuck", Version::V311)));
    ASSERT_TRUE(publisher.connect(make_connect("publisher", Version::V311)));
    ASSERT_TRUE(crashing.subscribe(1, {filter("big/#", 0)}));
    ASSERT_TRUE(stuck.subscribe(1, {filter("big/#", 0)}));

    // Far more than the loopback socket buffers hold, so the writes to both stay under way.
    const std::string payload(256 * 1024, 'x');
    // 64 messages of 256 KiB make 16 MiB for each of the two subscribers.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(publisher.publish(message("big/" + std::to_string(i), payload)));
    // Packets of one connection are handled in order, so the answer to this ping marks the end of
    // the routing.
    ASSERT_TRUE(publisher.send(PingReq{}));
    auto pong = publisher.receive();
    ASSERT_TRUE(pong && std::holds_alternative<PingResp>(*pong)) << "every message was routed before the answer";

    crashing.abort();
    // Waits until the broker has noticed the reset and let the client go; only then does the late
    // client test what is left.
    ASSERT_TRUE(eventually([&] {
        for (const auto& c : broker->core().stats().clients)
            if (c.client_id == "crashing") return false;
        return true;
    }));
    TestClient late(broker->port(), Version::V311);
    ASSERT_TRUE(late.connect(make_connect("late", Version::V311)));
    ASSERT_TRUE(late.subscribe(1, {filter("small", 0)}));
    ASSERT_TRUE(publisher.publish(message("small", "still here")));
    auto got = late.receive_publish();
    ASSERT_TRUE(got);
    EXPECT_EQ(text(got->payload), "still here");

    broker.reset();  // stops with megabytes still on their way to `stuck`
}

TEST(BrokerControl, RetainedStormOnAndOffAndUnknownFaults) {
    RunningBroker broker;
    broker.fault(sim::SimFault::RetainedStorm, true);
    // Read without waiting: the storm is complete by the time fault() returns.
    auto on = sim::status(broker.shared());
    ASSERT_EQ(on.retained_topics.size(), 200u);
    EXPECT_EQ(on.messages, 200u);
    TestClient sub(broker.port(), Version::V5);
    ASSERT_TRUE(sub.connect(make_connect("s", Version::V5)));
    ASSERT_TRUE(sub.subscribe(1, {filter("bench/storm/sensor-1", 0), filter("bench/storm/sensor-10", 0)}));
    std::vector<std::string> payloads;
    for (int i = 0; i < 2; ++i) payloads.push_back(text(sub.receive_publish()->payload));
    // Each value is 3.7 times the sensor's number: 1 gives 3.7, and 10 gives 37 with no decimal
    // part.
    EXPECT_EQ(payloads, (std::vector<std::string>{"{\"v\":3.7}", "{\"v\":37}"}));
    // A fault value the broker does not know is kept in the set and routes nothing.
    broker.fault(sim::SimFault(7), true);
    broker.fault(sim::SimFault::RetainedStorm, false);
    auto off = sim::status(broker.shared());
    EXPECT_TRUE(off.retained_topics.empty());
    // Switching the storm off routes another 200 messages, one for each topic it clears: 200 + 200
    // = 400. The two copies delivered to the subscriber do not count.
    EXPECT_EQ(off.messages, 400u);
    EXPECT_EQ(off.faults, (std::vector<sim::SimFault>{sim::SimFault(7)}));
}

}  // namespace
}  // namespace broker_test
