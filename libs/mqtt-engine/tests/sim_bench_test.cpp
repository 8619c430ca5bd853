// The simulated clients through the bench broker to an outside subscriber: the JSON publishers'
// values and their reconnect after a broker restart, the edge node's births, data, rebirth, the kill
// and drop faults and its bdSeq across the wrap at 256.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_engine/sim/json_publisher.hpp>
#include <mqtt_engine/sim/prng.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace broker_test {
namespace {

namespace sim = mqtt_engine::sim;
namespace sp = mqtt_core::sparkplug;

SimConfig fast_clients() {
    SimConfig config = RunningBroker::quiet_config();
    config.simulated_clients = true;
    config.time_scale = 0.01;  // 20 ms and 50 ms periods
    config.restart_delay_ms = 300;
    return config;
}

std::unique_ptr<TestClient> subscriber(const RunningBroker& broker, const std::string& filter_text) {
    auto client = std::make_unique<TestClient>(broker.port(), Version::V5);
    auto ack = client->connect(make_connect("watcher", Version::V5));
    EXPECT_TRUE(ack && ack->code == 0);
    EXPECT_TRUE(client->subscribe(1, {filter(filter_text, 0)}));
    return client;
}

// The next PUBLISH on `topic`, skipping the others.
std::optional<Publish> next_on(TestClient& client, std::string_view topic, int ms = 3000) {
    for (;;) {
        auto p = client.receive_publish(ms);
        if (!p || p->topic == topic) return p;
    }
}

sp::Payload sparkplug(const Publish& p) {
    auto decoded = sp::pb::decode_payload(p.payload);
    EXPECT_TRUE(decoded) << p.topic;
    return decoded ? *decoded : sp::Payload{};
}

// Every tick j of publisher n from which its fixed-seed curve reads `payloads` (ticks j, j + 1, ...).
std::vector<std::uint64_t> runs_of(int n, const std::vector<std::string>& payloads, std::uint64_t search) {
    std::vector<std::string> curve;
    sim::Prng prng(sim::json_publisher_settings(n).seed);
    for (std::uint64_t k = 1; k <= search + payloads.size(); ++k) curve.push_back(sim::json_payload(n, k, prng.next()));
    std::vector<std::uint64_t> out;
    for (std::uint64_t j = 1; j <= search; ++j)
        if (std::equal(payloads.begin(), payloads.end(), curve.begin() + static_cast<std::ptrdiff_t>(j - 1))) out.push_back(j);
    return out;
}

std::vector<std::string> next_payloads(TestClient& client, std::string_view topic, std::size_t count) {
    std::vector<std::string> out;
    while (out.size() < count) {
        auto p = next_on(client, topic);
        if (!p) break;
        EXPECT_FALSE(p->retain);
        if (topic == "bench/sensors/flow") {
            EXPECT_EQ(p->props.first<PayloadFormatIndicator>(), 1);
            EXPECT_EQ(p->props.first<ContentType>(), "application/json");
        } else {
            EXPECT_TRUE(p->props.empty());  // the 3.1.1 publisher sends no properties
        }
        out.push_back(text(p->payload));
    }
    return out;
}

TEST(SimBench, JsonPublishersContinueTheirCurvesAcrossARestart) {
    RunningBroker broker(fast_clients());
    auto watcher = subscriber(broker, "bench/sensors/#");
    // What arrives are consecutive ticks of the fixed-seed curves.
    EXPECT_FALSE(runs_of(2, next_payloads(*watcher, "bench/sensors/flow", 3), 500).empty());
    EXPECT_FALSE(runs_of(1, next_payloads(*watcher, "bench/sensors/temp-1", 3), 500).empty());

    // Both publishers are listed with their role.
    const auto rows = sim::status(broker.shared()).clients;
    for (const char* id : {"json-pub-1", "json-pub-2"}) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.client_id == id; });
        ASSERT_NE(row, rows.end()) << id;
        EXPECT_EQ(row->role, "JSON publisher");
    }

    // A restart drops every connection; the publishers come back and the curve goes on where it was
    // rather than from its first tick.
    broker.fault(sim::SimFault::BrokerRestart, true);
    EXPECT_TRUE(watcher->closed_within(3000));
    ASSERT_TRUE(eventually([&] { return !sim::status(broker.shared()).restarting; }));
    watcher = subscriber(broker, "bench/sensors/temp-1");
    const auto later = runs_of(1, next_payloads(*watcher, "bench/sensors/temp-1", 4), 3000);
    ASSERT_FALSE(later.empty());
    EXPECT_NE(later.front(), 1u);
}

void set_fault(RunningBroker& broker, sim::SimFault fault, bool on) { broker.fault(fault, on); }

TEST(SimBench, EdgeNodeKillBirthsDataAndTheBdSeqWrap) {
    RunningBroker broker(fast_clients());
    auto watcher = subscriber(broker, "spBv1.0/#");
    ASSERT_TRUE(eventually([&] { return sim::status(broker.shared()).edge_online; }));

    // Killing the node makes the broker publish its will with the bdSeq of that first connection.
    set_fault(broker, sim::SimFault::KillEdgeNode, true);
    auto death = next_on(*watcher, "spBv1.0/Bench/NDEATH/bench-edge");
    ASSERT_TRUE(death);
    EXPECT_EQ(sp::find_bd_seq(sparkplug(*death).metrics), 0u);
    ASSERT_TRUE(eventually([&] { return !sim::status(broker.shared()).edge_online; }));
    EXPECT_EQ(sim::status(broker.shared()).bd_seq, 0);

    // The 256th connection uses bdSeq 255 and the counter wraps: the status still says 255.
    broker.run_on([&] {
        std::lock_guard lock(broker.shared().mutex);
        broker.shared().bd_seq_counter = 255;
    });
    set_fault(broker, sim::SimFault::KillEdgeNode, false);
    auto nbirth = next_on(*watcher, "spBv1.0/Bench/NBIRTH/bench-edge");
    ASSERT_TRUE(nbirth);
    const sp::Payload birth = sparkplug(*nbirth);
    EXPECT_EQ(birth.seq, 0u);
    EXPECT_EQ(sp::find_bd_seq(birth.metrics), 255u);
    std::vector<std::pair<std::string, std::uint64_t>> next;
    for (int i = 0; i < 4; ++i) {
        auto p = watcher->receive_publish();
        ASSERT_TRUE(p);
        next.emplace_back(p->topic, sparkplug(*p).seq.value_or(999));
    }
    EXPECT_EQ(next[0], (std::pair<std::string, std::uint64_t>{"spBv1.0/Bench/DBIRTH/bench-edge/pump-sim", 1}));
    EXPECT_EQ(next[1], (std::pair<std::string, std::uint64_t>{"spBv1.0/Bench/DBIRTH/bench-edge/tank-sim", 2}));
    // Both timers fire at once: one DDATA per device, in either order, seq 3 and 4.
    std::sort(next.begin() + 2, next.end());
    EXPECT_EQ(next[2].first, "spBv1.0/Bench/DDATA/bench-edge/pump-sim");
    EXPECT_EQ(next[3].first, "spBv1.0/Bench/DDATA/bench-edge/tank-sim");
    EXPECT_EQ(next[2].second + next[3].second, 7u);
    ASSERT_TRUE(eventually([&] { return sim::status(broker.shared()).edge_online; }));
    EXPECT_EQ(sim::status(broker.shared()).bd_seq, 255);

    set_fault(broker, sim::SimFault::KillEdgeNode, true);
    death = next_on(*watcher, "spBv1.0/Bench/NDEATH/bench-edge");
    ASSERT_TRUE(death);
    EXPECT_EQ(sp::find_bd_seq(sparkplug(*death).metrics), 255u);
    set_fault(broker, sim::SimFault::KillEdgeNode, false);
    nbirth = next_on(*watcher, "spBv1.0/Bench/NBIRTH/bench-edge");
    ASSERT_TRUE(nbirth);
    EXPECT_EQ(sp::find_bd_seq(sparkplug(*nbirth).metrics), 0u);
}

TEST(SimBench, RebirthCommandAndDroppedData) {
    RunningBroker broker(fast_clients());
    auto watcher = subscriber(broker, "spBv1.0/#");
    ASSERT_TRUE(eventually([&] { return sim::status(broker.shared()).edge_online; }));
    ASSERT_TRUE(next_on(*watcher, "spBv1.0/Bench/DDATA/bench-edge/tank-sim"));  // the first births are past

    sp::Payload command;
    command.metrics.push_back(sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}}));
    const auto bytes = sp::pb::encode_payload(command);
    ASSERT_TRUE(watcher->publish(message("spBv1.0/Bench/NCMD/bench-edge", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
    auto nbirth = next_on(*watcher, "spBv1.0/Bench/NBIRTH/bench-edge");
    ASSERT_TRUE(nbirth);
    EXPECT_EQ(sparkplug(*nbirth).seq, 0u);
    EXPECT_EQ(sp::find_bd_seq(sparkplug(*nbirth).metrics), 0u);  // a rebirth keeps the connection's bdSeq
    auto dbirth = next_on(*watcher, "spBv1.0/Bench/DBIRTH/bench-edge/pump-sim");
    ASSERT_TRUE(dbirth);
    EXPECT_EQ(sparkplug(*dbirth).seq, 1u);

    // With the drop fault every 7th DDATA since the node started is lost: gaps of one seq number,
    // six delivered DDATA apart.
    set_fault(broker, sim::SimFault::DropSparkplugMessage, true);
    std::vector<std::uint64_t> seqs;
    while (seqs.size() < 40) {
        auto p = watcher->receive_publish();
        ASSERT_TRUE(p);
        if (p->topic.find("/DDATA/") == std::string::npos) continue;
        seqs.push_back(sparkplug(*p).seq.value_or(999));
    }
    std::vector<std::size_t> gaps;
    for (std::size_t i = 1; i < seqs.size(); ++i) {
        const std::uint64_t step = (seqs[i] + 256 - seqs[i - 1]) % 256;
        ASSERT_TRUE(step == 1 || step == 2) << "seq " << seqs[i - 1] << " then " << seqs[i];
        if (step == 2) gaps.push_back(i);
    }
    ASSERT_GE(gaps.size(), 4u);
    for (std::size_t i = 1; i < gaps.size(); ++i) EXPECT_EQ(gaps[i] - gaps[i - 1], 6u);
}

}  // namespace
}  // namespace broker_test
