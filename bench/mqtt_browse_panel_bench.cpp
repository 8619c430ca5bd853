// The explorer's Browse section for an MQTT session holding 1,000,000 topics
// (plant/area-A/line-L/cell-C/tag-T: 10 × 10 × 100 × 100), drawn in headless frames while topics
// keep arriving. Each frame first enters new topics into the session's store as the engine does
// (not timed) and then draws the panel; the new topics land under open levels, so every one of
// them adds a row, the worst case of a growing broker. Also timed: the first frame, which reads
// the first batch of the store (the rest follows a batch a frame), a frame right after the filter
// changed (a keystroke that narrows, a first one that nearly every level matches, one that clears
// it, one that replaces it), the rows in view deep in one flat level of a million topics, and a
// copy of the session's topic store, what drawing from a copy instead of under the engine's read
// lock would take whenever a topic arrives. The tree memory benchmark's label gives the tree's own
// memory per topic (heap bytes the tree holds, measured with mallinfo2) beside that of the engine's
// topic store, which the tree does not add to.
#include <mqtt_ui/explorer/tree.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/topic_table.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <malloc.h>

#include <filesystem>
#include <memory>

namespace {

using mqtt_ui_test::PluginProbe;

constexpr std::size_t million = 1'000'000;
constexpr std::int64_t now_ms = 1'700'000'000'000;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

void arrive(mqtt_engine::ConnState& s, const std::string& topic, std::string_view payload) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload.assign(payload.begin(), payload.end());
    (void)mqtt_engine::take_message(s, SIZE_MAX, 1, mqtt_engine::Arrival{topic, &p, {}, now_ms, 0, false});
}

std::string topic_at(std::size_t i) {
    return fmt::format("plant/area-{}/line-{}/cell-{}/tag-{}", i / 100'000, i / 10'000 % 10, i / 100 % 100, i % 100);
}

// One session of a million topics in a plug-in's engine, made once for every benchmark.
struct Fixture {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("mqtt-browse-bench-{}", ::getpid());
    std::unique_ptr<mqtt_ui::plugin::MqttPlugin> plugin;
    std::size_t store_bytes_per_topic = 0;
    std::uint64_t next = 0;

    Fixture() {
        plugin = std::make_unique<mqtt_ui::plugin::MqttPlugin>(mqtt_ui::plugin::Paths{std::nullopt, dir / "recordings"});
        mqtt_ui::store::Profile p;
        p.id = "bench";
        p.name = "Bench";
        PluginProbe::store(*plugin).profiles.push_back(p);
        const std::size_t before = heap_in_use();
        mqtt_engine::ConnState s;
        s.conn_id = "bench";
        s.generation = 1;
        s.status.value = mqtt_engine::SessionStatus::Up{};
        for (std::size_t i = 0; i < million; ++i) arrive(s, topic_at(i), R"({"ts": 1, "temp": 21.5})");
        store_bytes_per_topic = (heap_in_use() - before) / million;
        PluginProbe::engine(*plugin)->shared()->write([&](mqtt_engine::shared::State& st) { st.conns.push_back(std::move(s)); });
    }
    ~Fixture() {
        plugin.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // `n` new topics, each in a new cell under one of the open lines.
    void new_topics(std::size_t n) {
        PluginProbe::engine(*plugin)->shared()->write([&](mqtt_engine::shared::State& st) {
            mqtt_engine::ConnState& s = *st.find("bench");
            for (std::size_t i = 0; i < n; ++i, ++next)
                arrive(s, fmt::format("plant/area-{}/line-{}/new-{}/tag", next % 10, next / 10 % 10, next), "7");
        });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

struct Panel {
    tessel_ui::testing::Harness harness{{.display = {320, 900}}};
    halvex_test::CtxFixture ctx;
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { fixture().plugin->browse_panel(ctx.ctx, "bench", ui); });
        ctx.requests.clear();
    }
};

// Arg 0: the first frame of a session whose tree holds a batch; 1: after a reconnect, when the
// tree held the whole store.
void BM_BrowsePanelFirstFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<Panel>();
        PluginProbe::browse(*f.plugin).filter.clear();
        if (state.range(0) == 1)
            for (std::size_t warm = 0; warm < 3 + million / mqtt_ui::explorer::TopicTree::default_fill_batch; ++warm) panel->frame();
        // A session of a new generation: its tree is read from the store again.
        PluginProbe::engine(*f.plugin)->shared()->write([](mqtt_engine::shared::State& st) { ++st.find("bench")->generation; });
        state.ResumeTiming();
        panel->frame();
    }
}
BENCHMARK(BM_BrowsePanelFirstFrame)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BrowsePanelFrameWhileTopicsArrive(benchmark::State& state) {
    Fixture& f = fixture();
    Panel panel;
    PluginProbe::browse(*f.plugin).filter.clear();
    // The store is read a batch a frame: the frames timed come after it was read whole.
    for (std::size_t warm = 0; warm < 3 + million / mqtt_ui::explorer::TopicTree::default_fill_batch; ++warm) panel.frame();
    const auto per_frame = std::size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        f.new_topics(per_frame);
        state.ResumeTiming();
        panel.frame();
    }
}
BENCHMARK(BM_BrowsePanelFrameWhileTopicsArrive)->Arg(0)->Arg(100)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);

// A frame right after the filter changed from `before` to `after`: a keystroke that narrows the
// last needle, one that starts a needle nearly every level holds, and one that replaces a needle.
struct FilterStep {
    const char* before;
    const char* after;
};
constexpr FilterStep filter_steps[] = {{"tag-4", "tag-42"}, {"", "a"}, {"a", ""}, {"tag-42", "cell-7"}};

void BM_BrowsePanelFilterChange(benchmark::State& state) {
    Fixture& f = fixture();
    Panel panel;
    std::string& filter = PluginProbe::browse(*f.plugin).filter;
    filter.clear();
    for (std::size_t warm = 0; warm < 3 + million / mqtt_ui::explorer::TopicTree::default_fill_batch; ++warm) panel.frame();
    const FilterStep step = filter_steps[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        filter = step.before;
        panel.frame();
        filter = step.after;
        state.ResumeTiming();
        panel.frame();
    }
    state.SetLabel(fmt::format("\"{}\" to \"{}\"", step.before, step.after));
}
BENCHMARK(BM_BrowsePanelFilterChange)->DenseRange(0, std::size(filter_steps) - 1)->Iterations(10)->Unit(benchmark::kMillisecond);

// The rows in view deep down one level of a million topics (devices/0 to devices/999999, a flat
// namespace of device ids): what a frame scrolled there asks of the tree while the view moves by a
// row, after the scroll down to there.
void BM_BrowseTreeRowsDeepInAFlatLevel(benchmark::State& state) {
    mqtt_ui::explorer::TopicTree tree;
    for (std::size_t i = 0; i < million; ++i) tree.insert(fmt::format("devices/{:07}", i));
    const mqtt_ui::explorer::BrowseState choices;
    const std::size_t rows = tree.row_count(choices, "bench", "");
    std::vector<mqtt_ui::explorer::TopicTree::Row> in_view;
    const auto first = std::size_t(double(rows) * double(state.range(0)) / 100.0);
    tree.rows_in(first, 40, in_view);  // the scroll down to there
    bool down = false;
    for (auto _ : state) {
        tree.rows_in(first + ((down = !down) ? 1 : 0), 40, in_view);  // a row up and down
        benchmark::DoNotOptimize(in_view.data());
    }
}
BENCHMARK(BM_BrowseTreeRowsDeepInAFlatLevel)->Arg(50)->Arg(99)->Iterations(50)->Unit(benchmark::kMillisecond);

// What the panel reads of the engine besides the tree it keeps: the session's topic store (each row's
// entry), copied under the read lock and freed, as a frame drawing from a copy would.
void BM_BrowseStoreCopy(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        PluginProbe::engine(*f.plugin)->shared()->read([&](const mqtt_engine::shared::State& st) {
            mqtt_engine::TopicTable copy = st.find("bench")->topics;
            benchmark::DoNotOptimize(copy.size());
        });
    }
}
BENCHMARK(BM_BrowseStoreCopy)->Iterations(3)->Unit(benchmark::kMillisecond);

// The tree's own memory for the million topics, beside the engine's store it follows.
void BM_BrowseTreeMemory(benchmark::State& state) {
    Fixture& f = fixture();
    std::size_t per_topic = 0;
    for (auto _ : state) {
        PluginProbe::engine(*f.plugin)->shared()->read([&](const mqtt_engine::shared::State& st) {
            const std::size_t before = heap_in_use();
            auto tree = std::make_unique<mqtt_ui::explorer::TopicTree>();
            do tree->follow(*st.find("bench"));
            while (tree->filling());
            per_topic = (heap_in_use() - before) / tree->topic_count();
            benchmark::DoNotOptimize(tree->node_count());
        });
    }
    // A label, not counters: the CSV format takes only the counters of the first run it reports.
    state.SetLabel(fmt::format("tree_bytes_per_topic={} store_bytes_per_topic={}", per_topic, f.store_bytes_per_topic));
}
BENCHMARK(BM_BrowseTreeMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
