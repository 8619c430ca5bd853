// One headless frame of a device page's Chart sub-tab with 4 series of 100,000 points each. The
// chart keeps its buffers and the plot its decimation between frames, so a frame without new data
// draws about two points per pixel column and series; a frame after new data also copies the
// histories' worth of points and decimates again, which happens once per data change. The ratio
// of the two is the figure to watch.
#include <mb_ui/device/chart_view.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

namespace chart = mb_ui::device::chart;

constexpr std::size_t points = 100'000;

struct Scene {
    mb_core::Map map;
    chart::ChartState state;
    std::vector<std::size_t> chartable{0, 1, 2, 3};

    Scene() {
        for (int i = 0; i < 4; ++i) {
            mb_core::Register r;
            r.name = "series_" + std::to_string(i);
            r.type = mb_core::ValueType::I16;
            r.scale = mb_core::Scale::mul(0.1);
            r.unit = "°C";
            map.registers.push_back(std::move(r));
        }
        state.selection = chartable;
        state.cache_selection = chartable;
        state.series.assign(4, std::vector<float>(points));
        for (std::size_t s = 0; s < 4; ++s)
            for (std::size_t k = 0; k < points; ++k)
                state.series[s][k] = float(20 + 5 * std::sin(double(k) * 0.001 * double(s + 1)) + double(k % 7) * 0.1);
        state.generation = 1;
    }
    void draw(tessel_ui::Ui& ui) {
        const chart::ChartFrame frame{map, chartable, std::nullopt, 1000, "bench", 1};
        chart::show(ui, state, frame);
    }
};

void BM_DeviceChartFrame(benchmark::State& bench) {
    tessel_ui::testing::Harness h;
    Scene scene;
    h.move_mouse({300, 200});
    const auto frame = [&](tessel_ui::Ui& ui) { scene.draw(ui); };
    h.frame(frame);
    h.frame(frame);
    for (auto _ : bench) h.frame(frame);
    bench.counters["points"] = double(4 * points);
}
BENCHMARK(BM_DeviceChartFrame)->Unit(benchmark::kMillisecond);

// A frame after the engine published: the buffers are copied again (as the page does from the
// histories) and the plot decimates the new points.
void BM_DeviceChartFrameAfterNewData(benchmark::State& bench) {
    tessel_ui::testing::Harness h;
    Scene scene;
    h.move_mouse({300, 200});
    const auto frame = [&](tessel_ui::Ui& ui) { scene.draw(ui); };
    h.frame(frame);
    std::vector<std::vector<float>> source = scene.state.series;
    for (auto _ : bench) {
        for (std::size_t s = 0; s < 4; ++s) chart::copy_history(source[s], scene.state.series[s]);
        ++scene.state.generation;
        h.frame(frame);
    }
}
BENCHMARK(BM_DeviceChartFrameAfterNewData)->Unit(benchmark::kMillisecond);

}  // namespace
