// The bench broker against clients that misbehave on purpose: bytes that trickle in, huge
// subscriptions, packets left unfinished, subscribers that never read, more clients than the
// process has descriptors for. The connections' deadlines run on a clock the test moves.
#include "broker_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <optional>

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

TEST(BrokerHostile, TheConnectionCapLeavesDescriptorsForTheRestOfTheProgram) {
    struct Case {
        std::size_t configured;
        std::optional<std::uint64_t> limit;
        std::size_t cap;
    };
    const std::vector<Case> cases{
        {4096, std::nullopt, 4096},  // no limit
        {4096, 1'048'576, 4096},     // a server's limit: the configured cap
        {4096, 20'000, 4096},
        {4096, 4096, 3072},  // a quarter kept
        {4096, 1024, 768},   // a desktop session's usual limit: 256 kept
        {4096, 600, 344},
        {4096, 300, 150},  // never more than half kept
        {4096, 1, 1},
        {4096, 0, 0},
        {100, 1024, 100},  // the configured cap is smaller
    };
    for (const auto& c : cases)
        EXPECT_EQ(broker::connection_cap(c.configured, c.limit), c.cap) << c.configured << " within " << c.limit.value_or(0);
}

// Lowers the process's soft descriptor limit until destroyed.
class LoweredDescriptorLimit {
public:
    explicit LoweredDescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~LoweredDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
    LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

TEST(BrokerHostile, ABrokerStartedUnderALowDescriptorLimitServesFewerClients) {
    std::optional<RunningBroker> broker;
    {
        LoweredDescriptorLimit lowered(200);
        broker.emplace();
    }
    // 100 descriptors are kept for the rest of the program. The limit is back up, so that the
    // test's own ends of the connections fit.
    ASSERT_EQ(broker->core().connection_cap, 100u);
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 100; ++i) clients.push_back(std::make_unique<TestClient>(broker->port(), Version::V311));
    TestClient extra(broker->port(), Version::V311);
    EXPECT_TRUE(extra.closed_within(5000));
    auto ack = clients.back()->connect(make_connect("last", Version::V311));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->code, 0x00);
}

}  // namespace
}  // namespace broker_test
