// The bench broker against clients that misbehave on purpose: bytes that trickle in, huge
// subscriptions, packets left unfinished, subscribers that never read, a publisher that floods,
// more clients than the process has descriptors for. The connections' deadlines run on a clock the test moves.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_engine/sim/broker_stream.hpp>

#include <mqtt_core/encode.hpp>

#include <hvx_test/descriptors_left.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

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

TEST(BrokerHostile, ABrokerStartedUnderALowDescriptorLimitServesFewerClients) {
    std::optional<RunningBroker> broker;
    {
        hvx_test::LoweredDescriptorLimit lowered(200);
        broker.emplace();
    }
    // 100 descriptors are kept for the rest of the program. The limit is back up, so that the
    // test's own ends of the connections fit.
    ASSERT_EQ(broker->core().connection_cap, 100u);
    // Every one has sent its CONNECT, so none makes room for a newcomer.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 100; ++i) {
        clients.push_back(std::make_unique<TestClient>(broker->port(), Version::V311));
        ASSERT_TRUE(clients.back()->connect(make_connect("c" + std::to_string(i), Version::V311))) << i;
    }
    TestClient extra(broker->port(), Version::V311);
    EXPECT_TRUE(extra.closed_within(5000));
    ASSERT_TRUE(clients.back()->send(PingReq{}));
    EXPECT_TRUE(is_ping_response(clients.back()->receive()));
}

// Connections that never send their CONNECT, more of them than the broker serves and still coming,
// keep no client out: each newcomer closes the oldest of them at once, and clients that sent their
// CONNECT keep their places. The deadlines' clock stands still, so no silent connection times out.
TEST(BrokerHostile, SilentConnectionsAtTheCapMakeRoomForClientsThatConnect) {
    std::optional<ClockedBroker> b;
    {
        hvx_test::LoweredDescriptorLimit lowered(200);
        b.emplace();
    }
    ASSERT_EQ(b->broker.core().connection_cap, 100u);
    const std::uint16_t port = b->broker.port();
    std::vector<std::unique_ptr<TestClient>> held;
    for (int i = 0; i < 10; ++i) {
        held.push_back(std::make_unique<TestClient>(port, Version::V311));
        ASSERT_TRUE(held.back()->connect(make_connect("held-" + std::to_string(i), Version::V311))) << i;
    }
    std::vector<std::unique_ptr<TestClient>> silent;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 150; ++i) silent.push_back(std::make_unique<TestClient>(port, Version::V311));
        TestClient fresh(port, Version::V311);
        const auto ack = fresh.connect(make_connect("fresh-" + std::to_string(round), Version::V311));
        ASSERT_TRUE(ack) << "round " << round << ": no CONNACK";
        EXPECT_EQ(ack->code, 0x00);
    }
    EXPECT_TRUE(silent.front()->closed_within(3000)) << "the oldest silent connection is still open";
    for (auto& c : held) {
        ASSERT_TRUE(c->send(PingReq{}));
        EXPECT_TRUE(is_ping_response(c->receive()));
    }
}

// What the broker holds unsent over every connection, and the copies it dropped for want of room.
std::size_t unsent_bytes(RunningBroker& broker) {
    std::lock_guard lock(broker.core().mutex);
    return broker.core().state.outgoing_bytes;
}

std::uint64_t dropped(RunningBroker& broker) { return mqtt_engine::sim::status(broker.shared()).dropped; }

// Publishes `count` numbered messages of `size` bytes and returns once the broker has routed them
// all (its answer to a ping behind them).
void publish_numbered(TestClient& pub, std::size_t count, std::size_t size, std::uint8_t qos) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string payload = std::to_string(i);
        payload.resize(size, '.');
        ASSERT_TRUE(pub.publish(message("load", payload, qos, static_cast<std::uint16_t>(i % 60000 + 1))));
    }
    ASSERT_TRUE(pub.send(PingReq{}));
    for (;;) {
        auto p = pub.receive(10000);
        ASSERT_TRUE(p) << "no answer to the ping";
        if (is_ping_response(p)) return;
    }
}

// Reads until `count` messages came or the broker falls silent; their numbers must rise.
std::size_t read_numbered(TestClient& sub, std::size_t count) {
    std::size_t got = 0;
    long last = -1;
    while (got < count) {
        auto p = sub.receive_publish(2000);
        if (!p) break;
        const long number = std::stol(text(p->payload));
        EXPECT_GT(number, last) << "out of order";
        last = number;
        if (p->qos == QoS::AtLeastOnce) sub.send(PubAck{{p->pid, 0, {}}});
        ++got;
    }
    return got;
}

// A subscriber to "load" that reads little (a receive buffer of 4 KiB) and a publisher.
struct SinkAndPublisher {
    SinkAndPublisher(std::uint16_t port, std::uint8_t qos) : sink(port, Version::V311, 4096), pub(port, Version::V311) {
        connected = sink.connect(make_connect("sink", Version::V311)) && pub.connect(make_connect("pub", Version::V311)) &&
                    sink.subscribe(1, {filter("load", qos)});
    }
    TestClient sink;
    TestClient pub;
    bool connected = false;
};

TEST(BrokerHostile, ASubscriberThatNeverReadsCostsABoundedQueueAndItsDropsAreCounted) {
    struct Case {
        const char* name;
        std::size_t max_messages, max_bytes, count, size, bound;
    };
    // 20 MB: more than the sockets' buffers on both sides take, so that the rest queues.
    const std::vector<Case> cases{
        {"the message bound", 50, 64 << 20, 20'000, 1024, 50 * 1040},
        {"the byte bound", 100'000, 256 << 10, 2'500, 8192, 256 << 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig config = RunningBroker::quiet_config();
        config.max_queued_messages = c.max_messages;
        config.max_queued_bytes = c.max_bytes;
        RunningBroker broker(config);
        SinkAndPublisher clients(broker.port(), 0);
        ASSERT_TRUE(clients.connected);
        auto& sink = clients.sink;
        publish_numbered(clients.pub, c.count, c.size, 0);
        EXPECT_LE(unsent_bytes(broker), c.bound);
        const std::uint64_t lost = dropped(broker);
        EXPECT_GT(lost, 0u);
        // Every copy was either delivered or counted.
        EXPECT_EQ(read_numbered(sink, c.count - lost), c.count - lost);
        EXPECT_FALSE(sink.receive(300));
        EXPECT_EQ(unsent_bytes(broker), 0u);
    }
}

TEST(BrokerHostile, QosOneCopiesPastTheQueueBoundWaitInTheSession) {
    SimConfig config = RunningBroker::quiet_config();
    config.max_queued_bytes = 256 << 10;
    RunningBroker broker(config);
    SinkAndPublisher clients(broker.port(), 1);
    ASSERT_TRUE(clients.connected);
    constexpr std::size_t count = 2'500;
    publish_numbered(clients.pub, count, 8192, 1);
    EXPECT_LE(unsent_bytes(broker), std::size_t{256 << 10});
    // They go out, in order, as the client reads; none is lost.
    EXPECT_EQ(read_numbered(clients.sink, count), count);
    EXPECT_EQ(dropped(broker), 0u);
}

TEST(BrokerHostile, AFloodingPublisherIsReadInSharesWhileAnotherClientIsAnsweredInOrder) {
    struct Case {
        const char* name;
        std::size_t count, size;
    };
    // Each many times what the broker reads of one client in a turn.
    const std::vector<Case> cases{
        {"large messages", 2'500, 8192},
        {"small messages", 8'000, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningBroker broker;
        SinkAndPublisher clients(broker.port(), 1);
        ASSERT_TRUE(clients.connected);
        TestClient other(broker.port(), Version::V5);
        ASSERT_TRUE(other.connect(make_connect("other", Version::V5)));
        ASSERT_TRUE(other.subscribe(1, {filter("other/echo", 0)}));
        std::thread flood([&] { publish_numbered(clients.pub, c.count, c.size, 1); });
        for (int i = 0; i < 200; ++i) {
            const bool sent = other.publish(message("other/echo", std::to_string(i))) && other.send(PingReq{});
            EXPECT_TRUE(sent);
            auto echo = other.receive(10000);
            const bool echoed = echo && std::holds_alternative<Publish>(*echo) &&
                                text(std::get<Publish>(*echo).payload) == std::to_string(i);
            EXPECT_TRUE(echoed) << "round " << i << ": not its own message first";
            const bool pong = is_ping_response(other.receive(10000));
            EXPECT_TRUE(pong) << "round " << i << ": no ping response behind the message";
            if (!sent || !echoed || !pong) break;
        }
        flood.join();
        // Every message of the flood reaches the subscriber, in order.
        EXPECT_EQ(read_numbered(clients.sink, c.count), c.count);
        EXPECT_FALSE(clients.sink.receive(300));
        EXPECT_EQ(dropped(broker), 0u);
    }
}

// A client whose socket is backed up, so that the broker holds bytes for it unsent behind a write
// under way, sends a packet the broker answers at once: the answer comes behind everything queued
// for the client before it, never in between.
TEST(BrokerHostile, AnAnswerComesBehindWhatItsClientHasQueued) {
    struct Case {
        const char* name;
        Packet ask;
        std::uint8_t answer;  // its packet type
    };
    const std::vector<Case> cases{
        {"ping", PingReq{}, 13},
        {"subscribe", Subscribe{7, {}, {filter("elsewhere", 1)}}, 9},
        {"unsubscribe", Unsubscribe{8, {}, {"elsewhere"}}, 11},
        {"QoS 1 publish", message("elsewhere", "x", 1, 9), 4},
        {"QoS 2 publish", message("elsewhere", "x", 2, 10), 5},
    };
    // 10 MB: more than the sockets' buffers take, within what the broker queues for one client.
    constexpr std::size_t count = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningBroker broker;
        SinkAndPublisher clients(broker.port(), 0);
        ASSERT_TRUE(clients.connected);
        publish_numbered(clients.pub, count, 16384, 0);
        ASSERT_GT(unsent_bytes(broker), 0u) << "the sink's socket took everything";
        ASSERT_TRUE(clients.sink.send(c.ask));
        std::size_t before = 0;
        long last = -1;
        std::optional<std::uint8_t> answer;
        while (auto p = clients.sink.receive(5000)) {
            if (const auto* copy = std::get_if<Publish>(&*p)) {
                const long number = std::stol(text(copy->payload));
                EXPECT_GT(number, last) << "out of order";
                last = number;
                ++before;
                continue;
            }
            answer = packet_type(*p);
            break;
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(before, count) << "the answer overtook messages queued before it";
        EXPECT_EQ(dropped(broker), 0u);
    }
}

// Packets that arrive in pieces, cut inside the Remaining Length, right after the fixed header,
// inside the body and one byte before the end, with whole packets between the cuts: each is handled
// once, whole and in order. A piece goes once the subscriber has every message before its cut, so
// that the broker has read up to there and holds the cut packet's beginning.
TEST(BrokerHostile, PacketsCutAcrossReadsAreHandledWholeAndInOrder) {
    const std::vector<std::size_t> sizes{300, 20'000, 5, 20'000, 300};  // 20,000: a 3-byte Remaining Length
    std::vector<std::uint8_t> stream;
    std::vector<std::size_t> starts, ends;
    std::vector<std::string> payloads;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        payloads.push_back(std::to_string(i));
        payloads.back().resize(sizes[i], '.');
        const auto bytes = *encode_packet(message("pieces", payloads.back()), Version::V311);
        starts.push_back(stream.size());
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        ends.push_back(stream.size());
    }
    struct Cut {
        std::size_t packet, offset;
    };
    struct Case {
        const char* name;
        std::vector<Cut> cuts;
    };
    const std::vector<Case> cases{
        {"inside the Remaining Length", {{1, 2}}},
        {"right after the fixed header", {{1, 4}}},
        {"inside the body", {{1, 10'000}}},
        {"one byte before the end", {{3, ends[3] - starts[3] - 1}}},
        {"in four packets", {{1, 2}, {2, 1}, {3, 15'000}, {4, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningBroker broker;
        TestClient sub(broker.port(), Version::V311);
        TestClient pub(broker.port(), Version::V311);
        ASSERT_TRUE(sub.connect(make_connect("sub", Version::V311)));
        ASSERT_TRUE(pub.connect(make_connect("pub", Version::V311)));
        ASSERT_TRUE(sub.subscribe(1, {filter("pieces", 0)}));
        std::size_t sent = 0;
        std::size_t received = 0;
        const auto receive_before = [&](std::size_t at) {
            while (received < sizes.size() && ends[received] <= at) {
                auto p = sub.receive_publish();
                ASSERT_TRUE(p) << "message " << received;
                EXPECT_EQ(text(p->payload), payloads[received]) << "message " << received;
                ++received;
            }
        };
        for (const Cut& cut : c.cuts) {
            const std::size_t at = starts[cut.packet] + cut.offset;
            ASSERT_TRUE(pub.send_bytes(std::span(stream).subspan(sent, at - sent)));
            sent = at;
            receive_before(at);
        }
        ASSERT_TRUE(pub.send_bytes(std::span(stream).subspan(sent)));
        receive_before(stream.size());
        EXPECT_EQ(received, sizes.size());
        EXPECT_FALSE(sub.receive(300)) << "a packet was handled twice";
        ASSERT_TRUE(pub.send(PingReq{}));
        EXPECT_TRUE(is_ping_response(pub.receive()));
    }
}

TEST(BrokerHostile, AClientWhoseSocketNeverDrainsIsClosedAfterTheLimit) {
    SimConfig config = RunningBroker::quiet_config();
    config.max_queued_bytes = 256 << 10;
    config.drain_timeout_ms = 30'000;
    ClockedBroker b(config);
    SinkAndPublisher clients(b.broker.port(), 0);
    ASSERT_TRUE(clients.connected);
    auto& pub = clients.pub;
    // One message at a time, each routed before the next: the broker writes to the sink between
    // them, so that the first copy dropped means the sockets' buffers are full and stay so.
    for (std::size_t i = 0; i < 5'000 && dropped(b.broker) == 0; ++i) publish_numbered(pub, 1, 8192, 0);
    ASSERT_GT(dropped(b.broker), 0u) << "the sink's socket took everything";
    ASSERT_GT(unsent_bytes(b.broker), 0u);
    auto sink_linked = [&] {
        std::lock_guard lock(b.broker.core().mutex);
        const auto* s = b.broker.core().state.find("sink");
        return s && s->link;
    };
    b.advance(29s);
    b.sweep();
    EXPECT_TRUE(sink_linked());
    b.advance(2s);
    b.sweep();
    EXPECT_TRUE(eventually([&] { return !sink_linked(); }));
    EXPECT_TRUE(eventually([&] { return unsent_bytes(b.broker) == 0; }));
    // The publisher, which reads, is still served.
    ASSERT_TRUE(pub.send(PingReq{}));
    EXPECT_TRUE(is_ping_response(pub.receive()));
}

TEST(BrokerHostile, UnfinishedPacketsPastTheTotalAreRefused) {
    SimConfig config = RunningBroker::quiet_config();
    config.max_incomplete_bytes = 1 << 20;
    RunningBroker broker(config);
    // Each client announces a PUBLISH of 200 KB and sends half of it: a dozen of them hold more
    // than the bound.
    constexpr std::size_t clients = 12, announced = 200'000, sent = 100'000;
    Publish big = message("big", std::string(announced - 8, 'x'), 1, 7);
    auto whole = encode_packet(big, Version::V311);
    ASSERT_TRUE(whole);
    // One after the other: each is either held whole or closed before the next one sends.
    std::vector<std::unique_ptr<TestClient>> held;
    std::vector<bool> closed;
    for (std::size_t i = 0; i < clients; ++i) {
        held.push_back(std::make_unique<TestClient>(broker.port(), Version::V311));
        ASSERT_TRUE(held.back()->connect(make_connect("big-" + std::to_string(i), Version::V311)));
        const std::size_t before = broker.core().incomplete_bytes.load();
        held.back()->send_bytes(std::span(*whole).first(sent));  // fails if it was refused meanwhile
        bool refused = false;
        ASSERT_TRUE(eventually([&] {
            refused = held.back()->closed_within(0);
            return refused || broker.core().incomplete_bytes.load() >= before + sent;
        }));
        closed.push_back(refused);
    }
    EXPECT_GT(std::ranges::count(closed, true), 0);
    EXPECT_LE(broker.core().incomplete_bytes.load(), std::size_t{1 << 20});
    // The others leave, which gives their bytes back; the first one held finishes its packet.
    ASSERT_FALSE(closed[0]);
    for (std::size_t i = 1; i < clients; ++i) held[i]->abort();
    EXPECT_TRUE(eventually([&] { return broker.core().incomplete_bytes.load() < 2 * sent + 1; }));
    ASSERT_TRUE(held[0]->send_bytes(std::span(*whole).subspan(sent)));
    auto ack = held[0]->receive();
    EXPECT_TRUE(ack && std::holds_alternative<PubAck>(*ack));
    EXPECT_TRUE(eventually([&] { return broker.core().incomplete_bytes.load() == 0; }));
}

}  // namespace
}  // namespace broker_test
