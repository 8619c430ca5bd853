// The bench broker against clients that misbehave on purpose: bytes that trickle in, huge
// subscriptions, packets left unfinished, subscribers that never read, more clients than the
// process has descriptors for. The connections' deadlines run on a clock the test moves.
#include "broker_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace broker_test {
namespace {

using namespace std::chrono_literals;
namespace broker = mqtt_engine::sim::broker;

// A broker whose deadlines follow a clock the test moves; `sweep` runs the deadline sweep once at
// the clock's time, so a test need not wait for the periodic one.
struct ClockedBroker {
    explicit ClockedBroker(SimConfig config = RunningBroker::quiet_config()) : broker(with_clock(std::move(config), time)) {}

    static SimConfig with_clock(SimConfig config, const std::shared_ptr<std::atomic<broker::Clock::time_point>>& t) {
        config.deadline_clock = [t] { return t->load(); };
        return config;
    }
    void advance(broker::Clock::duration by) { time->store(time->load() + by); }
    void sweep() {
        broker.run_on([this] { broker.core().live.expire_due(broker.core().now()); });
    }

    std::shared_ptr<std::atomic<broker::Clock::time_point>> time =
        std::make_shared<std::atomic<broker::Clock::time_point>>(broker::Clock::now());
    RunningBroker broker;
};

Connect with_keep_alive(std::string id, std::uint16_t seconds) {
    Connect c = make_connect(std::move(id), Version::V311);
    c.keep_alive = seconds;
    return c;
}

TEST(BrokerHostile, BytesThatTrickleInDoNotKeepAClientAlive) {
    ClockedBroker b;
    TestClient dripper(b.broker.port(), Version::V311);
    TestClient pinger(b.broker.port(), Version::V311);
    ASSERT_TRUE(dripper.connect(with_keep_alive("dripper", 5)));
    ASSERT_TRUE(pinger.connect(with_keep_alive("pinger", 5)));
    // A PUBLISH of 100 bytes announced, then one byte every 3 s; the other client pings as often.
    const std::uint8_t head[] = {0x30, 100, 0x00};
    ASSERT_TRUE(dripper.send_bytes(head));
    for (int i = 0; i < 3; ++i) {
        b.advance(3s);
        const std::uint8_t one[] = {'t'};
        ASSERT_TRUE(dripper.send_bytes(one));
        ASSERT_TRUE(pinger.send(PingReq{}));
        auto pong = pinger.receive();
        ASSERT_TRUE(pong && std::holds_alternative<PingResp>(*pong));
        b.sweep();
    }
    // 9 s without a whole packet is past 1.5 x 5 s; the pinger sent one 0 s ago.
    EXPECT_TRUE(dripper.closed_within(3000));
    ASSERT_TRUE(pinger.send(PingReq{}));
    auto pong = pinger.receive();
    EXPECT_TRUE(pong && std::holds_alternative<PingResp>(*pong));
}

double seconds_since(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool is_ping_response(const std::optional<Packet>& p) { return p && std::holds_alternative<PingResp>(*p); }

TEST(BrokerHostile, ASubscribeOfManyFiltersCostsLittleAndOthersAreServedMeanwhile) {
    RunningBroker broker;
    TestClient greedy(broker.port(), Version::V5);
    TestClient pinger(broker.port(), Version::V5);
    ASSERT_TRUE(greedy.connect(make_connect("greedy", Version::V5)));
    ASSERT_TRUE(pinger.connect(make_connect("pinger", Version::V5)));
    constexpr std::size_t count = 40'000;
    Subscribe subscribe{1, {}, {}};
    Unsubscribe unsubscribe{2, {}, {}};
    for (std::size_t i = 0; i < count; ++i) {
        subscribe.filters.push_back(filter("plant/" + std::to_string(i), 1));
        unsubscribe.filters.push_back("plant/" + std::to_string(i));
    }
    // Each takes milliseconds; a pass over the session's filters for every filter takes seconds,
    // during which the broker's thread serves no one else.
    auto from = std::chrono::steady_clock::now();
    ASSERT_TRUE(greedy.send(subscribe));
    ASSERT_TRUE(pinger.send(PingReq{}));
    EXPECT_TRUE(is_ping_response(pinger.receive(10000)));
    auto ack = greedy.receive(10000);
    EXPECT_LT(seconds_since(from), 1.0);
    ASSERT_TRUE(ack && std::holds_alternative<SubAck>(*ack));
    EXPECT_EQ(std::get<SubAck>(*ack).codes, std::vector<std::uint8_t>(count, 1));

    from = std::chrono::steady_clock::now();
    ASSERT_TRUE(greedy.send(unsubscribe));
    ASSERT_TRUE(pinger.send(PingReq{}));
    EXPECT_TRUE(is_ping_response(pinger.receive(10000)));
    auto unack = greedy.receive(10000);
    EXPECT_LT(seconds_since(from), 1.0);
    ASSERT_TRUE(unack && std::holds_alternative<UnsubAck>(*unack));
    EXPECT_EQ(std::get<UnsubAck>(*unack).codes, std::vector<std::uint8_t>(count, 0));
}

}  // namespace
}  // namespace broker_test
