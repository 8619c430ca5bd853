// The MQTT engine's topic store: the heap it holds per topic for 1,000,000 topics of one message
// each (measured with mallinfo2 before and after filling it, the map's nodes included), and the
// cost of entering a message into a topic whose lists are full.
#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr std::int64_t now_ms = 1'700'000'000'000;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

mqtt_core::Publish publish_of(std::string_view payload) {
    mqtt_core::Publish p;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

void BM_TopicStoreMemory(benchmark::State& state) {
    const auto topics = std::size_t(state.range(0));
    const mqtt_core::Publish json = publish_of(R"({"ts": 1, "temp": 21.5})");
    const mqtt_core::Publish number = publish_of("21.5");
    double per_topic = 0;
    for (auto _ : state) {
        auto conn = std::make_unique<mqtt_engine::ConnState>();
        const std::size_t before = heap_in_use();
        for (std::size_t i = 0; i < topics; ++i) {
            const std::string topic =
                fmt::format("plant/area-{}/line-{}/cell-{}/tag-{}", i / 100'000, i / 10'000 % 10, i / 100 % 100, i % 100);
            // Every tenth topic carries a number, which the store keeps a sample of.
            const mqtt_engine::Arrival arrival{topic, i % 10 == 0 ? &number : &json, {}, now_ms, i, false};
            (void)mqtt_engine::take_message(*conn, SIZE_MAX, 180, arrival);
        }
        per_topic = double(heap_in_use() - before) / double(topics);
        benchmark::DoNotOptimize(conn->topics.size());
    }
    state.counters["store_bytes_per_topic"] = per_topic;
}
BENCHMARK(BM_TopicStoreMemory)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One topic at 1,000 messages a second for long enough that its arrival list and samples are full.
void BM_TopicStoreArrivalOnBusyTopic(benchmark::State& state) {
    mqtt_engine::TopicTable table;
    std::uint64_t untracked = 0;
    const mqtt_core::Publish number = publish_of("21.5");
    std::int64_t t = now_ms;
    for (int i = 0; i < 1'000; ++i, ++t)
        mqtt_engine::record_arrival(table, untracked, SIZE_MAX, 180, mqtt_engine::Arrival{"plant/busy", &number, {}, t, 0, false});
    for (auto _ : state) {
        mqtt_engine::record_arrival(table, untracked, SIZE_MAX, 180, mqtt_engine::Arrival{"plant/busy", &number, {}, t++, 0, false});
    }
    benchmark::DoNotOptimize(table.size());
}
BENCHMARK(BM_TopicStoreArrivalOnBusyTopic);

// The same message as a connection takes it: the arrival, and its change noted for the views.
void BM_TopicStoreMessageOnBusyTopic(benchmark::State& state) {
    mqtt_engine::ConnState conn;
    const mqtt_core::Publish number = publish_of("21.5");
    std::int64_t t = now_ms;
    for (int i = 0; i < 1'000; ++i, ++t)
        (void)mqtt_engine::take_message(conn, SIZE_MAX, 180, mqtt_engine::Arrival{"plant/busy", &number, {}, t, 0, false});
    for (auto _ : state) {
        (void)mqtt_engine::take_message(conn, SIZE_MAX, 180, mqtt_engine::Arrival{"plant/busy", &number, {}, t++, 0, false});
    }
    benchmark::DoNotOptimize(conn.topics.size());
}
BENCHMARK(BM_TopicStoreMessageOnBusyTopic);

}  // namespace
