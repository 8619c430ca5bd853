// The OPC UA items chart with 4 series of 1,000,000 samples each, a millisecond apart. The chart
// works out its points and statistics once per change of the samples and the plot decimates to its
// pixel columns once per change, so a frame without new samples only draws: that frame is the one
// to keep under 4 ms. A frame after a new sample moves the newest time and so every series'
// window: the chart moves its points, statistics and decimation on by what entered and left the
// window, and tells from the new run of samples and the one it saw last that it may.
// The live state hands the chart a new row for each new value, its samples taken from the item's
// history in the engine's shared state as the subscription rows take them (what came since the
// row before), so the rows that count that copy time what a user meets.
#include <opc_ui/subscriptions/item_history.hpp>
#include <opc_ui/views/chart/chart_view.hpp>
#include <opc_ui/views/chart/series_figures.hpp>

#include <opc_engine/engine/shared.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t series_count = 4;
constexpr std::size_t samples_per_series = 1'000'000;
constexpr std::int64_t first_ms = 1'767'000'000'000;
constexpr opc_ui::views::chart::ChartLabels labels{"last 120 s \u00b7 by ServerTimestamp",
                                                   "Up to four series, each one value per second", "now"};

double sample_value(std::size_t series, std::size_t k) {
    return 20 + 5 * std::sin(double(k) * 0.001 * double(series + 1)) + double(k % 7) * 0.1;
}

namespace shared = opc_engine::engine::shared;

// The engine's item, its history full at its length.
shared::ItemState item_of(std::uint32_t series) {
    shared::ItemState item;
    item.handle = opc_engine::ItemHandle{series + 1};
    item.history_limit = samples_per_series;
    for (std::size_t k = 0; k < samples_per_series; ++k)
        item.history.push_back({first_ms + std::int64_t(k), sample_value(series, k)});
    item.history_added = samples_per_series;
    return item;
}

opc_ui::items::ItemRow row_of(const shared::ItemState& item, std::uint32_t series) {
    opc_ui::items::ItemRow row;
    row.name = "Sensor " + std::to_string(series);
    row.owner = "Line 3";
    row.units = "\u00b0C";
    row.value = opc_core::Value{opc_core::Variant{21.5}};
    row.handle = item.handle;
    row.decimals = 2;
    row.history = opc_ui::subscriptions::follow_history({}, 0, item);
    return row;
}

// A chart page over the four series, with a window of `points` points `period_ms` apart.
struct Scene {
    tessel_ui::testing::Harness h{{.display = {1600, 1000}}};
    std::vector<shared::ItemState> items;
    std::vector<opc_ui::items::SnapshotItem> rows;
    opc_ui::views::chart::ChartState state;
    std::size_t points;
    std::int64_t period_ms;

    Scene(std::size_t points_, std::int64_t period_ms_) : points(points_), period_ms(period_ms_) {
        state.chosen.emplace();
        for (std::uint32_t s = 0; s < series_count; ++s) {
            items.push_back(item_of(s));
            rows.push_back({std::make_shared<const opc_ui::items::ItemRow>(row_of(items.back(), s)), 0, false});
            state.chosen->push_back(opc_engine::ItemHandle{s + 1});
        }
        h.move_mouse({300, 200});
        frame();
        frame();
    }
    void frame() {
        h.frame([&](tessel_ui::Ui& ui) { opc_ui::views::chart::show(ui, {"bench", 1}, rows, state, points, period_ms, labels); });
    }
    // A value arrives: the engine's history keeps its length (as its delivery does), and the live
    // state's way follows, a new row with its samples taken from the engine's item.
    void new_sample(std::size_t series) {
        shared::ItemState& item = items[series];
        const std::int64_t time_ms = item.history.back().time_ms + 1;
        item.history.pop_front();
        item.history.push_back({time_ms, sample_value(series, std::size_t(time_ms - first_ms))});
        ++item.history_added;
        opc_ui::items::ItemRow row = *rows[series];
        row.history = opc_ui::subscriptions::follow_history(row.history, item.history_added - 1, item);
        rows[series].row = std::make_shared<const opc_ui::items::ItemRow>(std::move(row));
    }
};

// The window spans every sample: each line holds 1,000,000 points, drawn from the decimation kept
// between frames.
void BM_ItemsChartStillFrame(benchmark::State& bench) {
    Scene scene(samples_per_series, 1);
    for (auto _ : bench) scene.frame();
    bench.counters["samples"] = double(series_count * samples_per_series);
}
BENCHMARK(BM_ItemsChartStillFrame)->Unit(benchmark::kMillisecond);

// The items workspace's window (120 points a second apart) over the same samples.
void BM_ItemsChartWorkspaceWindowFrame(benchmark::State& bench) {
    Scene scene(120, 1000);
    for (auto _ : bench) scene.frame();
}
BENCHMARK(BM_ItemsChartWorkspaceWindowFrame)->Unit(benchmark::kMillisecond);

// Times `frame` once per iteration after `prepare`, untimed unless `prepare_counts`, and reports
// the slowest iteration as `max_ms`.
template <typename Prepare>
void frames_after(benchmark::State& bench, Scene& scene, Prepare prepare, bool prepare_counts) {
    std::chrono::steady_clock::duration slowest{};
    for (auto _ : bench) {
        if (!prepare_counts) bench.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        prepare();
        if (!prepare_counts) bench.ResumeTiming();
        const auto framed = std::chrono::steady_clock::now();
        scene.frame();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - (prepare_counts ? start : framed));
    }
    bench.counters["max_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
}

// A frame after one series received a sample: points, statistics, axis and decimation are moved
// on. Taking the series' samples from the engine's item, as the live state does, is not counted.
void BM_ItemsChartFrameAfterNewSample(benchmark::State& bench) {
    Scene scene(samples_per_series, 1);
    std::size_t next = 0;
    frames_after(bench, scene, [&] { scene.new_sample(next++ % series_count); }, false);
}
BENCHMARK(BM_ItemsChartFrameAfterNewSample)->Unit(benchmark::kMillisecond);

// The same frame with the taking of the series' samples from the engine's item counted: what a
// user meets.
void BM_ItemsChartFrameAfterNewSampleWithCopy(benchmark::State& bench) {
    Scene scene(samples_per_series, 1);
    std::size_t next = 0;
    frames_after(bench, scene, [&] { scene.new_sample(next++ % series_count); }, true);
}
BENCHMARK(BM_ItemsChartFrameAfterNewSampleWithCopy)->Unit(benchmark::kMillisecond);

// The chart's own share of that frame: the four series' points and statistics, without the plot's
// axis and decimation.
void BM_ItemsChartFiguresAfterNewSample(benchmark::State& bench) {
    Scene scene(samples_per_series, 1);
    std::vector<const opc_ui::items::ItemRow*> series;
    std::size_t next = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        scene.new_sample(next++ % series_count);
        series.clear();
        for (const auto& item : scene.rows) series.push_back(item.row.get());
        const opc_ui::views::chart::Window window{*opc_ui::views::chart::newest_time(series), samples_per_series, 1};
        bench.ResumeTiming();
        opc_ui::views::chart::refresh_figures(scene.state.figures, series, window);
    }
}
BENCHMARK(BM_ItemsChartFiguresAfterNewSample)->Unit(benchmark::kMillisecond);

}  // namespace
