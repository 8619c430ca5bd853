// The topics page of a connection with 100,000 topics: one headless frame with the table standing
// still (no search), and one filtering pass of the whole table by a substring search and by an
// MQTT filter. Only the rows in view are drawn; the list and the chip counts are made again only
// when the engine's state, the search or the chip changes, which the filter figures stand for.
// Also timed: a copy of the 100,000 topics' store, what a page would copy under the engine's read
// lock to draw from it without holding the lock (its ratio to the standing frame says whether the
// copy costs a frame); a frame after the engine's state moved on with 10 new topics or with 100 messages on
// known topics (live traffic), and the page's name index filtering the same table.
#include <mqtt_ui/topics/index.hpp>
#include <mqtt_ui/topics/model.hpp>
#include <mqtt_ui/topics/page.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <functional>

namespace {

constexpr std::int64_t now_ms = 1'700'000'000'000;

mqtt_engine::ConnState session_with(std::size_t topics) {
    mqtt_engine::ConnState s;
    s.conn_id = "bench";
    s.status.value = mqtt_engine::SessionStatus::Up{};
    for (std::size_t i = 0; i < topics; ++i) {
        const std::string name = i % 3 == 0 ? fmt::format("spBv1.0/Plant/DDATA/edge-{}/pump-{}", i % 50, i)
                                 : i % 3 == 1 ? fmt::format("site/line-{}/sensor-{}/temp", i % 40, i)
                                              : fmt::format("bench/storm/{}", i);
        mqtt_engine::TopicEntry& e = s.topics[name];
        e.topic = name;
        e.count = i;
        e.retained = i % 7 == 0;
        e.last = mqtt_engine::LastMessage{};
        const std::string payload = i % 3 == 1 ? fmt::format(R"({{"v":{},"unit":"C"}})", i % 100) : std::string("\x08\x01\x12\x04", 4);
        e.last->payload.assign(payload.begin(), payload.end());
        e.last->time_ms = std::uint64_t(now_ms - std::int64_t(i % 60'000));
        for (int a = 0; a < 4; ++a) e.arrivals.push_back(now_ms - 1000 * (4 - a));
    }
    return s;
}

// A topic entered and announced as the engine does.
void arrive(mqtt_engine::ConnState& s, const std::string& topic) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload = {'7'};
    (void)mqtt_engine::take_message(s, SIZE_MAX, 1, mqtt_engine::Arrival{topic, &p, {}, now_ms, 0, false});
}

// The topics page of a session, drawn in headless frames.
struct Page {
    explicit Page(const mqtt_engine::ConnState& s) : page{shared, profile, {}, actions, &s, now_ms, mqtt_ui::plugin::PayloadNotation::Decoded} {
        profile.id = "bench";
        profile.name = "Bench";
        for (int warm = 0; warm < 3; ++warm) frame();
    }
    void frame() {
        h.frame([&](tessel_ui::Ui& ui) { mqtt_ui::topics::show(ui, page, view, env); });
        actions.clear();
    }
    mqtt_engine::shared::State shared;
    mqtt_ui::store::Profile profile;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    const mqtt_ui::views::PageContext page;
    mqtt_ui::views::TopicsViewState view;
    const mqtt_ui::topics::PageEnv env{{}, "/nonexistent"};
    tessel_ui::testing::Harness h;
};

void BM_TopicsPageFrame(benchmark::State& state) {
    const mqtt_engine::ConnState s = session_with(std::size_t(state.range(0)));
    Page page(s);
    for (auto _ : state) page.frame();
}
BENCHMARK(BM_TopicsPageFrame)->Arg(100'000)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TopicsStoreCopy(benchmark::State& state) {
    const mqtt_engine::ConnState s = session_with(100'000);
    for (auto _ : state) {
        mqtt_engine::TopicTable copy = s.topics;
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_TopicsStoreCopy)->Unit(benchmark::kMillisecond);

// A frame standing still with Sparkplug B rows in view, each payload carrying eight metrics: the
// previews are drawn in every frame.
void BM_TopicsPageFrameSparkplugRows(benchmark::State& state) {
    mqtt_engine::ConnState s;
    s.conn_id = "bench";
    s.status.value = mqtt_engine::SessionStatus::Up{};
    mqtt_core::sparkplug::Payload data;
    for (std::uint32_t m = 0; m < 8; ++m) {
        mqtt_core::sparkplug::Metric metric;
        metric.name = fmt::format("Line/Motor {}/Speed", m);
        metric.datatype = mqtt_core::sparkplug::datatype::Int32;
        metric.value = mqtt_core::sparkplug::IntValue{1'000 + m};
        data.metrics.push_back(metric);
    }
    const auto wire = mqtt_core::sparkplug::pb::encode_payload(data);
    for (std::size_t i = 0; i < 1'000; ++i) {
        const std::string name = fmt::format("spBv1.0/Plant/DDATA/edge-{}/pump-{}", i % 50, i);
        mqtt_engine::TopicEntry& e = s.topics[name];
        e.topic = name;
        e.count = 1;
        e.last = mqtt_engine::LastMessage{};
        e.last->payload.assign(wire.begin(), wire.end());
        e.last->time_ms = std::uint64_t(now_ms);
    }
    Page page(s);
    for (auto _ : state) page.frame();
}
BENCHMARK(BM_TopicsPageFrameSparkplugRows)->Unit(benchmark::kMicrosecond);

// A frame right after the search changed between two searches: the list is made again.
void BM_TopicsPageSearchChange(benchmark::State& state, const char* one, const char* other) {
    const mqtt_engine::ConnState s = session_with(100'000);
    Page page(s);
    bool flip = false;
    for (auto _ : state) {
        page.view.search = (flip = !flip) ? one : other;
        page.frame();
    }
}
BENCHMARK_CAPTURE(BM_TopicsPageSearchChange, substring, "sensor-42", "Sensor-42")->Unit(benchmark::kMillisecond);
// A third of the topics pass the first filter, a handful the second.
BENCHMARK_CAPTURE(BM_TopicsPageSearchChange, wildcard, "site/+/+/temp", "site/line-2/sensor-42/#")->Unit(benchmark::kMillisecond);
// No plain level to narrow by: every name is matched.
BENCHMARK_CAPTURE(BM_TopicsPageSearchChange, wildcard_levels_only, "+/+/+/+", "+/+/+")->Unit(benchmark::kMillisecond);

void BM_TopicsFilter(benchmark::State& state, const char* search) {
    const mqtt_engine::ConnState s = session_with(100'000);
    for (auto _ : state) {
        const auto visible = mqtt_ui::topics::visible_topics(s.topics, mqtt_ui::topics::KindFilter::All,
                                                                    mqtt_ui::topics::Search(search));
        benchmark::DoNotOptimize(visible.data());
    }
}
BENCHMARK_CAPTURE(BM_TopicsFilter, substring, "Sensor-42")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicsFilter, wildcard, "site/+/+/temp")->Unit(benchmark::kMillisecond);

void BM_TopicsIndexFilter(benchmark::State& state, const char* search) {
    const mqtt_engine::ConnState s = session_with(100'000);
    mqtt_ui::topics::TopicIndex index;
    index.follow(s);
    for (auto _ : state) {
        const auto visible = index.visible(mqtt_ui::topics::KindFilter::All, mqtt_ui::topics::Search(search));
        benchmark::DoNotOptimize(visible.data());
    }
}
BENCHMARK_CAPTURE(BM_TopicsIndexFilter, substring, "Sensor-42")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicsIndexFilter, wildcard, "site/+/+/temp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicsIndexFilter, wildcard_in_another_case, "Site/+/+/temp")->Unit(benchmark::kMillisecond);

// Live traffic: before each frame `feed` changes the session (not timed) and the engine's state
// moves on, with a search typed in.
void frames_while(benchmark::State& state, const char* search, const std::function<void(mqtt_engine::ConnState&, std::size_t)>& feed) {
    mqtt_engine::ConnState s = session_with(100'000);
    s.generation = 1;
    Page page(s);
    page.view.search = search;
    page.frame();
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feed(s, round++);
        ++page.shared.version;
        state.ResumeTiming();
        page.frame();
    }
}

// 10 new topics a frame.
void BM_TopicsPageFrameWhileTopicsArrive(benchmark::State& state) {
    frames_while(state, "sensor-42", [](mqtt_engine::ConnState& s, std::size_t round) {
        for (std::size_t i = 0, next = round * 10; i < 10; ++i, ++next) arrive(s, fmt::format("site/new-{}/sensor-{}/temp", next % 40, next));
    });
}
BENCHMARK(BM_TopicsPageFrameWhileTopicsArrive)->Iterations(200)->Unit(benchmark::kMillisecond);

// 100 messages a frame on known topics spread over the table, a tenth of them turning a JSON topic
// into a plain one or back.
void BM_TopicsPageFrameWhileMessagesArrive(benchmark::State& state) {
    mqtt_core::Publish json, plain;
    const std::string text = R"({"v":1,"unit":"C"})";
    json.payload.assign(text.begin(), text.end());
    plain.payload = {'7'};
    frames_while(state, "sensor-4", [&](mqtt_engine::ConnState& s, std::size_t round) {
        for (std::size_t i = 0; i < 100; ++i) {
            const std::size_t message = round * 100 + i;
            const std::size_t n = message * 997 % 100'000 / 3 * 3 + 1;  // a site/... topic, JSON at first
            const std::string topic = fmt::format("site/line-{}/sensor-{}/temp", n % 40, n);
            const bool to_plain = i % 10 == 0 && round % 2 == 0;
            (void)mqtt_engine::take_message(s, SIZE_MAX, 1, mqtt_engine::Arrival{topic, to_plain ? &plain : &json, {}, now_ms, message, false});
        }
    });
}
BENCHMARK(BM_TopicsPageFrameWhileMessagesArrive)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
