// One headless frame of the Bus page's top panel (figures, cards, timeline) for a 115,200-baud
// RTU line whose frame log is full (5,000 transactions of four units, one every 1.5 ms), so the
// 2-s window holds about 1,333 transactions: each split into TX, wait and RX on the bus lane and its
// unit's lane, laid out and drawn every frame.
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/panel.hpp>
#include <mb_ui/bus/timing.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

namespace {

namespace bus = mb_ui::bus;

constexpr std::uint64_t now_us = 600'000'000;
constexpr std::uint64_t step_us = 1500;

mb_engine::model::ConnectionModel line() {
    mb_engine::model::ConnectionModel c;
    c.profile.id = "bench";
    mb_engine::RtuTransport rtu;
    rtu.path = "/dev/ttyBENCH0";
    rtu.line = {115200, 8, mb_core::Parity::Even, 1};
    c.profile.transport = {rtu};
    for (std::uint8_t id = 1; id <= 4; ++id) {
        auto u = mb_engine::model::UnitModel::make("unit " + std::to_string(id), "", true, id, 100, std::unexpected(std::string("-")));
        u.status = {mb_engine::model::UnitStatus::Answering{}};
        c.units.push_back(std::move(u));
    }
    const std::size_t count = mb_engine::model::max_frames;
    for (std::size_t i = 0; i < count; ++i) {
        mb_engine::FrameRecord f;
        f.seq = i + 1;
        f.unit = std::uint8_t(1 + i % 4);
        f.start_us = now_us - (count - i) * step_us;
        f.end_us = f.start_us + 1400;
        f.request = {f.unit, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
        f.response = {f.unit, 0x03, 0x02, 0x00, 0x07, 0xF9, 0x86};
        if (i % 97 == 0) f.outcome = {mb_engine::FrameOutcome::Timeout{}};
        c.frames.push_back(std::move(f));
    }
    c.stats.cycle_ms = 6;
    return c;
}

void BM_BusTimelinePanelFrame(benchmark::State& bench) {
    hvx_test::TempDir dir;
    mb_ui::plugin::PluginOptions options;
    options.start_engine = false;
    options.spawn_scan = [](std::function<void()>) { return true; };
    mb_ui::plugin::ModbusPlugin plugin({dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
    const auto connection = line();
    auto view = plugin.page_ctx();
    mb_ui::plugin::BusViewState state;
    state.adapter = {mb_ui::views::SerialAdapter{"ttyBENCH0", std::nullopt, false, 0, false}, "/dev/ttyBENCH0"};
    tessel_ui::testing::Harness h({{1600, 1000}});
    h.move_mouse({800, 400});
    const auto frame = [&](tessel_ui::Ui& ui) {
        const auto line_settings = bus::shared_line(connection.profile);
        state.recent_timeouts = bus::recent_timeouts(connection.frames, now_us);
        state.mean_wait_us = bus::mean_wait_us(connection.frames, line_settings, now_us);
        bus::BusFrame f{view, connection, state, line_settings, now_us};
        bus::timeline_panel(ui, f);
    };
    h.frame(frame);
    for (auto _ : bench) h.frame(frame);
    bench.counters["transactions_in_window"] = double(2'000'000 / step_us);
}
BENCHMARK(BM_BusTimelinePanelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
