// The node index of a 100,100-node address space (100 folders of 100 objects of 9 variables):
// building it (the worker's cost), and the window thread's cost per frame while it is built: the
// frame that copies the node cache and hands it to the worker, the frames while the worker runs,
// and, to compare, the frame that builds the index in place.
#include "live_fixture.hpp"
#include "node_cache_fixture.hpp"

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/address_space/node_index.hpp>

#include <benchmark/benchmark.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_ui::live;
using namespace opc_ui::address_space;
using opc_ui_test::add;
using opc_ui_test::cached;
using opc_ui_test::ns2;
namespace shared = opc_engine::engine::shared;

NodeCache plant() {
    NodeCache c;
    std::vector<opc_core::NodeId> areas;
    for (int a = 0; a < 100; ++a) {
        const std::string area = "Area" + std::to_string(a);
        std::vector<opc_core::NodeId> machines;
        for (int m = 0; m < 100; ++m) {
            const std::string machine = area + ".M" + std::to_string(m);
            std::vector<opc_core::NodeId> vars;
            for (int v = 0; v < 9; ++v) {
                vars.push_back(ns2(machine + ".V" + std::to_string(v)));
                add(c, cached(vars.back(), "V" + std::to_string(v), 2));
            }
            machines.push_back(ns2(machine));
            add(c, cached(machines.back(), "M" + std::to_string(m), 1, std::move(vars), ns2("MachineType")));
        }
        areas.push_back(ns2(area));
        add(c, cached(areas.back(), area, 1, std::move(machines), opc_ui_test::folder_type));
    }
    add(c, cached(opc_ui_test::objects, "Objects", 1, std::move(areas), opc_ui_test::folder_type));
    return c;
}

const NodeCache& big() {
    static const NodeCache cache = plant();
    return cache;
}

// A connection "p1" whose node cache is the big plant; spawned workers are kept, not run.
struct Window : opc_ui_test::LiveFixture {
    std::vector<std::function<void()>> workers;
    Window() {
        live.store.profiles.push_back(opc_ui_test::saved("p1", "Plant"));
        start("p1", 7, shared::ConnState::Connected);
        record(7, [](shared::ConnRecord& r) { r.node_info.nodes = big(); });
        live.cache.index_spawn = [this](std::string, std::function<void()> body) -> hvx_core::Status {
            workers.push_back(std::move(body));
            return hvx_core::ok();
        };
    }
    void cache_changed() {
        record(7, [](shared::ConnRecord& r) { ++r.node_info.changes; });
    }
};

void BM_BuildIndex(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(build_index(big(), {}));
    state.counters["nodes"] = double(big().size());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame whose refresh finds the cache changed: it copies the cache for the worker.
void BM_FrameHandingTheCacheToTheWorker(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        while (!w.workers.empty()) {  // every build so far finishes and is put in
            auto workers = std::move(w.workers);
            w.workers.clear();
            for (auto& worker : workers) worker();
            w.refresh();
        }
        w.cache_changed();
        state.ResumeTiming();
        w.refresh();
    }
}
BENCHMARK(BM_FrameHandingTheCacheToTheWorker)->Unit(benchmark::kMillisecond)->Iterations(20);

// The frames while the worker runs: the snapshot is rebuilt, the index is not touched.
void BM_FrameWhileTheWorkerBuilds(benchmark::State& state) {
    Window w;
    w.cache_changed();
    w.refresh();
    for (auto _ : state) {
        ++w.live.ui_revision;
        w.refresh();
    }
}
BENCHMARK(BM_FrameWhileTheWorkerBuilds)->Unit(benchmark::kMillisecond);

// To compare: the same frame building the index on the window's thread.
void BM_FrameBuildingInPlace(benchmark::State& state) {
    Window w;
    w.live.cache.inline_index_nodes = std::numeric_limits<std::size_t>::max();
    for (auto _ : state) {
        state.PauseTiming();
        w.cache_changed();
        state.ResumeTiming();
        w.refresh();
    }
}
BENCHMARK(BM_FrameBuildingInPlace)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
