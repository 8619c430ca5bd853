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

}  // namespace
}  // namespace broker_test
