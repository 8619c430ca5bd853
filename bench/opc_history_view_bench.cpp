// The history view holding a raw read of 1,000,000 points (a sine sampled every 10 ms, with a gap
// of a minute in the middle): a still frame of the whole view (chart, table and inspector), a frame
// with the pointer over the chart (the search under it and the tip), and, once per read, the lines
// thinned to the plot's pixel columns. Target: under 4 ms a frame.
#include <opc_ui/history/chart/chart.hpp>
#include <opc_ui/history/flow.hpp>
#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/view.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

namespace h = opc_ui::history;
namespace engine = opc_engine::engine;

constexpr std::size_t point_count = 1'000'000;
constexpr std::int64_t first_ms = 1'767'225'600'000;  // 2026-01-01 00:00 UTC
constexpr std::int64_t spacing_ms = 10;

opc_core::DateTime ticks(std::int64_t ms) { return {opc_core::codec::text::ticks_of_unix_ms(ms)}; }

// What the history step stores after the read's pages came in.
h::HistoryResult million_read() {
    h::HistoryResult r;
    r.node = opc_core::NodeId{2, std::string("Plant.Line1.Flow")};
    r.node_text = "ns=2;s=Plant.Line1.Flow";
    r.points.reserve(point_count);
    for (std::size_t i = 0; i < point_count; ++i) {
        h::HistoryPoint p;
        p.time_ms = first_ms + static_cast<std::int64_t>(i) * spacing_ms + (i >= point_count / 2 ? 60'000 : 0);
        p.numeric = true;
        p.value = 50 + 20 * std::sin(static_cast<double>(i) / 5000.0);
        r.points.push_back(p);
    }
    r.details = engine::RawDetails{ticks(first_ms), ticks(r.points.back().time_ms + 1), 1000, true};
    r.shape = h::history_shape(r.points, std::nullopt);
    r.lines = h::table_lines(r.points, r.shape);
    r.decimals = h::shape_decimals(r.shape);
    r.status = h::Done{};
    r.pages = 1000;
    return r;
}

struct View {
    opc_ui::history::HistoryForms forms;
    opc_ui::live::ConnSnapshot conn;
    tessel_ui::testing::Harness h{{.display = {1600, 1000}}};

    View() {
        conn.id = "bench";
        opc_ui::history::HistoryForm& form = opc_ui::history::history_form(forms, "bench");
        form.node = "ns=2;s=Plant.Line1.Flow";
        form.set_up = true;
        form.result = million_read();
        for (int warm = 0; warm < 3; ++warm) frame();
    }
    void frame() {
        h.frame([&](tessel_ui::Ui& ui) { opc_ui::history::show(ui, opc_ui::proto::Notation::Index, forms, conn); });
    }
};

// The whole view, nothing changing: the lines come from the thinning done for this read.
void BM_HistoryViewStillFrame(benchmark::State& state) {
    View view;
    for (auto _ : state) view.frame();
}
BENCHMARK(BM_HistoryViewStillFrame)->Unit(benchmark::kMillisecond);

// The pointer over the chart: the nearest point's binary search, the hover line and the tip.
void BM_HistoryViewHoverFrame(benchmark::State& state) {
    View view;
    view.h.move_mouse({500, 250});
    for (auto _ : state) view.frame();
}
BENCHMARK(BM_HistoryViewHoverFrame)->Unit(benchmark::kMillisecond);

// What a new read or a resized plot costs once: every point to a position, thinned per column.
void BM_HistoryChartLinesOncePerRead(benchmark::State& state) {
    const h::HistoryResult r = million_read();
    for (auto _ : state)
        benchmark::DoNotOptimize(opc_ui::history::chart::chart_lines(r, {30, 70}, {1100, 190}));
}
BENCHMARK(BM_HistoryChartLinesOncePerRead)->Unit(benchmark::kMillisecond);

}  // namespace
