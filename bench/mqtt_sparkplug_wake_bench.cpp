// How often the MQTT engine wakes the window while a connection receives N Sparkplug NDATA per second
// from 20 edge nodes and the views show only a topics list whose rows are other topics (30 plain
// topics), beside the same traffic while a view of the whole connection is shown (the Sparkplug page).
// The engine runs the way the plug-in starts it, against the program's bench broker on loopback; a
// raw client publishes the NDATA in a batch every 10 ms for a few seconds of wall-clock time. The
// counters are the repaint requests per second (at most one per 16 ms) and the messages received.
#include <mqtt_engine_testing/broker_fixture.hpp>
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/session_task.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <atomic>
#include <thread>

namespace {

using namespace mqtt_engine;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace sp = mqtt_core::sparkplug;

constexpr int edge_nodes = 20;
constexpr int plain_topics = 30;
constexpr auto measured = 3s;
constexpr auto step = 10ms;

std::string ndata_topic(int node) { return fmt::format("spBv1.0/Plant/NDATA/e{:02}", node); }
std::string birth_topic(int node) { return fmt::format("spBv1.0/Plant/NBIRTH/e{:02}", node); }
std::string plain_topic(int i) { return fmt::format("plant/t-{:02}", i); }

mqtt_core::Publish sparkplug(std::string topic, std::uint64_t seq) {
    sp::Payload p;
    p.timestamp = 1'700'000'000'000;
    p.seq = seq % 256;
    p.metrics.push_back(sp::Metric::make("temp", sp::datatype::Double, sp::TypedValue{sp::TypedValue::Double{21.5}}));
    mqtt_core::Publish out;
    out.topic = std::move(topic);
    out.payload = sp::pb::encode_payload(p);
    return out;
}

std::uint64_t received(const engine::EngineHandle& engine) {
    return engine.shared()->read([](const shared::State& s) -> std::uint64_t {
        const ConnState* c = s.find("bench");
        return c ? c->changed_topics.noted : 0;
    });
}

void wakes_at(benchmark::State& state, bool whole_shown) {
    const auto per_second = static_cast<std::uint64_t>(state.range(0));
    broker_test::RunningBroker broker;
    std::atomic<std::uint64_t> wakes{0};
    engine::StartInputs inputs;
    inputs.session_task = session::run_session;
    inputs.repaint = [&] { wakes.fetch_add(1); };
    auto engine = engine::EngineHandle::start(std::move(inputs));
    if (!engine) {
        state.SkipWithError("the engine did not start");
        return;
    }
    SessionSettings s = wire_test::plain_settings(broker.port(), mqtt_core::Version::V5);
    s.conn_id = "bench";
    s.client_id = "bench-engine";
    s.keep_alive_s = 600;
    s.initial_subs.push_back(SubRequest{std::nullopt, "#", {}});
    engine->send(EngineCommand{EngineCommand::StartSession{s}});

    broker_test::TestClient publisher(broker.port(), mqtt_core::Version::V5);
    if (!publisher.connect(broker_test::make_connect("bench-publisher", mqtt_core::Version::V5))) {
        state.SkipWithError("the publisher did not connect");
        return;
    }
    // Every topic known to the table first, so that none of the measured messages is a new topic.
    std::uint64_t expected = 0;
    const auto warm_until = Clock::now() + 10s;
    while (received(*engine) == 0 && Clock::now() < warm_until) {
        publisher.publish(broker_test::message("bench/warm", "w"));
        std::this_thread::sleep_for(20ms);
    }
    expected = received(*engine);
    for (int i = 0; i < plain_topics; ++i) publisher.publish(broker_test::message(plain_topic(i), "1"));
    for (int n = 0; n < edge_nodes; ++n) {
        publisher.publish(sparkplug(birth_topic(n), 0));
        publisher.publish(sparkplug(ndata_topic(n), 1));
    }
    expected += plain_topics + 2 * edge_nodes;
    while (received(*engine) < expected && Clock::now() < warm_until) std::this_thread::sleep_for(5ms);
    if (received(*engine) < expected) {
        state.SkipWithError("the session did not take the plant in");
        return;
    }

    shared::ShownParts rows{true, {}};
    for (int i = 0; i < plain_topics; ++i) rows.topics.insert(plain_topic(i));
    shared::ShownConns shown;
    shown.emplace("bench", whole_shown ? shared::ShownParts{} : rows);
    engine->shared()->set_shown(shown);

    std::uint64_t seq = 2;
    for (auto _ : state) {
        std::this_thread::sleep_for(100ms);  // the set-up's last wake is not the run's
        const std::uint64_t first_wakes = wakes.load(), first_received = received(*engine);
        const auto start = Clock::now();
        std::uint64_t sent = 0;
        for (auto next = start; next < start + measured; next += step) {
            std::this_thread::sleep_until(next);
            const auto due = static_cast<std::uint64_t>(double(per_second) * std::chrono::duration<double>(next - start + step).count());
            for (; sent < due; ++sent) publisher.publish(sparkplug(ndata_topic(int(sent % edge_nodes)), seq + sent / edge_nodes));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto done_until = Clock::now() + 5s;
        while (received(*engine) < first_received + sent && Clock::now() < done_until) std::this_thread::sleep_for(5ms);
        state.SetIterationTime(seconds);
        state.counters["wakes_per_s"] = double(wakes.load() - first_wakes) / seconds;
        state.counters["received_per_s"] = double(received(*engine) - first_received) / seconds;
        seq += sent / edge_nodes + 1;
    }
    engine->close();
}

void BM_SparkplugNdataOtherRowsShown(benchmark::State& state) { wakes_at(state, false); }
BENCHMARK(BM_SparkplugNdataOtherRowsShown)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_SparkplugNdataWholeConnectionShown(benchmark::State& state) { wakes_at(state, true); }
BENCHMARK(BM_SparkplugNdataWholeConnectionShown)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
