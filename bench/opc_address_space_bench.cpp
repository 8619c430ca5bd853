// The Browse section's address-space panel over a browsed tree of 100,000 nodes with 10,000 of
// them expanded (about 99,990 lines), drawn through the headless harness in a side panel 320
// points wide: a steady frame, a frame right after a node was expanded or collapsed (its lines are
// changed in the kept rows), the whole flattening alone, a steady frame of the search's results,
// and a new node index: the frame it arrives in (its flattening is started on a job, the kept rows
// drawn), the job itself (off the window's thread), and the frame that takes the job's rows in.
// Target: under 4 ms a frame.
#include <opc_ui/address_space/address_space.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <hvx_core/result.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace address_space = opc_ui::address_space;
using opc_core::NodeId;

constexpr std::size_t areas = 100;
constexpr std::size_t units_per_area = 99;
constexpr std::size_t node_count = 100'000;
constexpr std::size_t expanded_count = 10'000;

opc_ui::address_space::NodeSummary& add(opc_ui::address_space::NodeIndex& index, const NodeId& id, std::string label, std::uint8_t node_class) {
    opc_ui::address_space::NodeSummary& s = index.nodes[id];
    s.browse_name = label;
    s.label = std::move(label);
    s.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    s.children_known = 1;
    return s;
}

// Objects -> 100 areas -> 99 units each -> 9 or 10 signals each, 100,000 nodes in all.
struct Plant {
    std::shared_ptr<opc_ui::address_space::NodeIndex> index = std::make_shared<opc_ui::address_space::NodeIndex>();
    opc_ui::address_space::BrowseTree expanded;
    std::vector<NodeId> units;

    Plant() {
        auto& objects = add(*index, opc_ui::address_space::objects_folder(), "Objects", 1);
        objects.type_name = "FolderType";
        expanded.insert({"plant", opc_ui::address_space::objects_folder()});
        for (std::size_t a = 0; a < areas; ++a) {
            const NodeId area{2, fmt::format("Area{}", a)};
            index->nodes[opc_ui::address_space::objects_folder()].children.push_back(area);
            auto& area_node = add(*index, area, fmt::format("Area {}", a), 1);
            area_node.type_name = "FolderType";
            expanded.insert({"plant", area});
            for (std::size_t u = 0; u < units_per_area; ++u) {
                const NodeId unit{2, fmt::format("Area{}.Unit{}", a, u)};
                index->nodes[area].children.push_back(unit);
                add(*index, unit, fmt::format("Unit {}", u), 1).type_name = "PumpType";
                units.push_back(unit);
            }
        }
        const std::size_t left = node_count - index->nodes.size();
        for (std::size_t k = 0; k < left; ++k) {
            const NodeId& unit = units[k % units.size()];
            const NodeId signal{2, fmt::format("{}.Signal{}", std::get<std::string>(unit.identifier), k / units.size())};
            index->nodes[unit].children.push_back(signal);
            auto& s = add(*index, signal, fmt::format("Signal {}", k), 2);
            s.path = std::vector<opc_ui::items::PathStep>{{std::string("Area"), 2}, {std::string("Unit"), 2},
                                                         {fmt::format("Signal{}", k), 2}};
        }
        for (std::size_t u = 0; expanded.size() < expanded_count; ++u) expanded.insert({"plant", units[u]});
        index->generation = 1;
    }
};

struct Frame {
    Plant plant;
    opc_ui::live::Snapshot snapshot;
    std::string search;
    std::uint64_t tree_changes = 1;
    address_space::TreeToggle last_toggle;
    address_space::TreeMemo memo;
    std::vector<opc_ui::action::UiAction> actions;
    tessel_ui::testing::Harness h;

    Frame() {
        opc_ui::live::ConnSnapshot row;
        row.id = "plant";
        row.is_connected = true;
        row.node_index = plant.index;
        snapshot.connections.push_back(std::move(row));
        if (plant.index->nodes.size() != node_count || plant.expanded.size() != expanded_count) std::abort();
    }
    void draw() {
        h.frame([&](tessel_ui::Ui& ui) {
            ui.child(tessel_ui::Rect({0, 0}, {320, 800}), [&](tessel_ui::Ui& side) {
                const address_space::BrowseInputs in{snapshot, "plant", plant.expanded, tree_changes, search, false, nullptr, true, memo, &last_toggle};
                address_space::address_space(side, in, actions);
            });
        });
        actions.clear();
    }
};

void BM_AddressSpaceTreeFrame(benchmark::State& state) {
    Frame f;
    for (int warm = 0; warm < 3; ++warm) f.draw();
    for (auto _ : state) f.draw();
    state.counters["lines"] = double(f.memo.rows.size());
}
BENCHMARK(BM_AddressSpaceTreeFrame)->Unit(benchmark::kMillisecond);

// A unit collapses or expands in every frame: its lines are added or dropped in the kept rows.
void BM_AddressSpaceTreeFrameAfterToggle(benchmark::State& state) {
    Frame f;
    for (int warm = 0; warm < 3; ++warm) f.draw();
    const NodeId& unit = f.plant.units.back();
    for (auto _ : state) {
        opc_ui::address_space::toggle_browse_node(f.plant.expanded, "plant", unit);
        ++f.tree_changes;
        f.last_toggle = {"plant", unit};
        f.draw();
    }
}
BENCHMARK(BM_AddressSpaceTreeFrameAfterToggle)->Unit(benchmark::kMillisecond);

// The flattening alone: what a frame after two changes of the tree at once adds, and the new index's job.
void BM_AddressSpaceFlattening(benchmark::State& state) {
    Plant plant;
    for (auto _ : state) benchmark::DoNotOptimize(address_space::flatten_tree(plant.index.get(), plant.expanded, "plant"));
}
BENCHMARK(BM_AddressSpaceFlattening)->Unit(benchmark::kMillisecond);

// A copy of the plant's node index in each turn, as each browse answer brings a new index, with
// the memo's flattening jobs held until the benchmark runs them. Only the memo holds the index its
// rows are of, so the frame that takes the new rows in hands the old index to a worker to let go,
// as in the program; the benchmark runs that worker's body out of the timing.
struct IndexTurns {
    Frame f;
    std::uint64_t generation = 1;
    opc_ui::address_space::SharedNodeIndex next;
    std::vector<std::function<void()>> jobs;
    std::vector<std::function<void()>> releases;  // of the old indexes

    IndexTurns() {
        f.memo.jobs.start = [this](std::string name, std::function<void()> body) {
            (name == address_space::tree_rows_thread ? jobs : releases).push_back(std::move(body));
            return hvx_core::ok();
        };
        for (int warm = 0; warm < 3; ++warm) f.draw();
        f.plant.index.reset();  // the memo and the snapshot hold it
    }
    // Out of the timing: the old index let go, as a worker does, and the next index made.
    void make_index() {
        for (auto& release : std::exchange(releases, {})) release();
        auto copy = std::make_shared<opc_ui::address_space::NodeIndex>(*f.snapshot.connections.front().node_index);
        copy->generation = ++generation;
        next = std::move(copy);
    }
    // The frame the next index arrives in: a job is started and the kept rows are drawn.
    void new_index_frame() {
        f.snapshot.connections.front().node_index = std::move(next);
        f.draw();
        if (jobs.size() != 1) std::abort();
    }
    void run_job() {
        const std::function<void()> body = std::move(jobs.back());
        jobs.clear();
        body();
    }
    void adopt_frame() {
        f.draw();
        if (f.memo.index != f.snapshot.connections.front().node_index) std::abort();
    }
};

constexpr int index_turns = 40;

void BM_AddressSpaceNewIndexFrame(benchmark::State& state) {
    IndexTurns t;
    for (auto _ : state) {
        state.PauseTiming();
        t.make_index();
        state.ResumeTiming();
        t.new_index_frame();
        state.PauseTiming();
        t.run_job();
        t.adopt_frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddressSpaceNewIndexFrame)->Iterations(index_turns)->Unit(benchmark::kMillisecond);

// The job's flattening of the new index, on the worker in the program.
void BM_AddressSpaceNewIndexJob(benchmark::State& state) {
    IndexTurns t;
    for (auto _ : state) {
        state.PauseTiming();
        t.make_index();
        t.new_index_frame();
        state.ResumeTiming();
        t.run_job();
        state.PauseTiming();
        t.adopt_frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddressSpaceNewIndexJob)->Iterations(index_turns)->Unit(benchmark::kMillisecond);

void BM_AddressSpaceAdoptFrame(benchmark::State& state) {
    IndexTurns t;
    for (auto _ : state) {
        state.PauseTiming();
        t.make_index();
        t.new_index_frame();
        t.run_job();
        state.ResumeTiming();
        t.adopt_frame();
    }
}
BENCHMARK(BM_AddressSpaceAdoptFrame)->Iterations(index_turns)->Unit(benchmark::kMillisecond);

// The search's results of "signal 1" (11,111 matches) while nothing moves.
void BM_AddressSpaceSearchFrame(benchmark::State& state) {
    Frame f;
    f.search = "signal 1";
    for (int warm = 0; warm < 3; ++warm) f.draw();
    for (auto _ : state) f.draw();
}
BENCHMARK(BM_AddressSpaceSearchFrame)->Unit(benchmark::kMillisecond);

}  // namespace
