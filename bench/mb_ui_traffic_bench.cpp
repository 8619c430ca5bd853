// One headless frame of the Traffic page (toolbar, header, the visible rows of the list and the
// inspector) for a Modbus TCP connection whose frame log is full (5,000 transactions of four units):
// a frame with nothing new, and a frame right after a new transaction was logged, which rebuilds the
// filtered list, the error count and the function choices from the engine's counters.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/traffic/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

namespace {

namespace traffic = mb_ui::traffic;

mb_engine::FrameRecord transaction(std::uint64_t seq) {
    mb_engine::FrameRecord f;
    f.seq = seq;
    f.unit = std::uint8_t(1 + seq % 4);
    f.fc = 3;
    f.start_us = seq * 20'000;
    f.end_us = f.start_us + 4'200;
    f.request = {0x00, std::uint8_t(seq), 0x00, 0x00, 0x00, 0x06, f.unit, 0x03, 0x00, 0x00, 0x00, 0x0A};
    f.response = {0x00, std::uint8_t(seq), 0x00, 0x00, 0x00, 0x17, f.unit, 0x03, 0x14};
    f.response.resize(29, 0x42);
    if (seq % 97 == 0) {
        f.response.clear();
        f.outcome = {mb_engine::FrameOutcome::Timeout{}};
    }
    return f;
}

struct Page {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    traffic::TrafficState state;
    tessel_ui::testing::Harness harness{{{1600, 1000}}};

    Page() {
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        options.spawn_scan = [](std::function<void()>) { return true; };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
        mb_engine::model::ConnectionModel c;
        c.profile.id = "bench";
        c.profile.transport.value = mb_engine::TcpTransport{"127.0.0.1", 502, std::nullopt};
        for (std::uint8_t id = 1; id <= 4; ++id) c.profile.devices.push_back({"unit", "", std::nullopt, true, id});
        c.state = {mb_engine::conn::ConnState::Connected{}};
        for (std::uint64_t seq = 1; seq <= mb_engine::model::max_frames; ++seq) c.frames.push_back(transaction(seq));
        c.frame_count = c.frames.size();
        mb_ui_test::PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
        mb_ui_test::PluginProbe::idle_state(*plugin).version = 1;
        harness.move_mouse({300, 400});
        draw();
    }
    void draw() {
        auto view = plugin->page_ctx();
        harness.frame([&](tessel_ui::Ui& ui) { traffic::show_traffic(ui, view, state, "bench"); });
    }
    // The engine logs one more transaction: the oldest drops out, both counters move.
    void log_one() {
        auto& s = mb_ui_test::PluginProbe::idle_state(*plugin);
        auto& c = s.connections.front();
        c.frames.pop_front();
        c.frames.push_back(transaction(++c.frame_count));
        ++s.version;
    }
};

void BM_TrafficPageFrame(benchmark::State& bench) {
    Page page;
    for (auto _ : bench) page.draw();
    bench.counters["frames_listed"] = double(page.state.rows.size());
}
BENCHMARK(BM_TrafficPageFrame)->Unit(benchmark::kMillisecond);

void BM_TrafficPageFrameAfterNewTransaction(benchmark::State& bench) {
    Page page;
    for (auto _ : bench) {
        page.log_one();
        page.draw();
    }
    bench.counters["frames_listed"] = double(page.state.rows.size());
}
BENCHMARK(BM_TrafficPageFrameAfterNewTransaction)->Unit(benchmark::kMillisecond);

}  // namespace
