// The items grid of a subscription of 100,000 items while 10,000 values change per second, about
// 170 per frame at 60 frames per second, spread over the whole list (most changes are off screen):
// the whole frame the Items tab runs (the change highlight over every item, then the grid), and
// the two parts alone. Target: under 4 ms a frame.
#include <opc_ui/items/grid.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr std::size_t item_count = 100'000;
constexpr std::size_t changes_per_frame = 170;
constexpr double frame_s = 1.0 / 60;
constexpr std::size_t stride = 7'919;  // prime: successive changes land far apart in the list

opc_ui::items::ItemRow row_of(std::uint32_t i) {
    opc_ui::items::ItemRow row;
    row.name = fmt::format("Sensor {}", i);
    row.owner = fmt::format("Line {}", i / 100);
    row.units = i % 2 ? "bar" : "\u00b0C";
    row.value = opc_core::Value{opc_core::Variant{double(i) / 10}};
    row.value_text = fmt::format("{:.2f}", double(i) / 10);
    row.node = opc_core::NodeId{2, fmt::format("Plant.Line{}.Sensor{}", i / 100, i)};
    row.time_ms = 1'767'000'000'000;
    row.server_time_ms = row.time_ms;
    row.requested_ms = 250;
    row.revised_ms = i % 5 ? 250 : 500;
    row.version = 1;
    row.handle = opc_engine::ItemHandle{i + 1};
    row.status = i % 97 == 0 ? 0x80340000 : i % 89 == 0 ? 0x408F0000 : 0;
    row.writable = i % 3 == 0;
    return row;
}

// A subscription as the live state hands it over: a new row (a new shared pointer) for each item
// whose value changed.
struct LiveItems {
    std::vector<opc_ui::items::SnapshotItem> items;
    std::vector<std::size_t> rows;
    std::size_t next = 0;

    LiveItems() {
        items.reserve(item_count);
        for (std::uint32_t i = 0; i < item_count; ++i)
            items.push_back({std::make_shared<const opc_ui::items::ItemRow>(row_of(i)), 0, false});
        rows.resize(item_count);
        std::iota(rows.begin(), rows.end(), std::size_t{0});
    }
    void change(std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            next = (next + stride) % item_count;
            opc_ui::items::ItemRow row = *items[next];
            const double value = std::get<double>(*row.value.scalar()) + 0.1;
            row.value = opc_core::Value{opc_core::Variant{value}};
            row.value_text = fmt::format("{:.2f}", value);
            ++row.version;
            items[next].row = std::make_shared<const opc_ui::items::ItemRow>(std::move(row));
        }
    }
};

struct Tab {
    LiveItems live;
    opc_ui::items::ItemsView view;
    opc_ui::live::ConnSnapshot conn;
    tessel_ui::testing::Harness h{{.display = {1600, 1000}}};
    double now = 100;
    std::vector<float> intensities;

    Tab() {
        conn.id = "bench";
        for (int warm = 0; warm < 3; ++warm) frame(0, true, true);
    }
    void frame(std::size_t changes, bool highlight, bool draw) {
        live.change(changes);
        now += frame_s;
        if (highlight) {
            auto lit = opc_ui::items::change_highlights(view, live.items, now);
            opc_ui::items::request_highlight_repaint(h.ctx(), lit);
            intensities = std::move(lit.intensities);
        }
        if (draw)
            h.frame([&](tessel_ui::Ui& ui) {
                benchmark::DoNotOptimize(opc_ui::items::grid(ui, live.rows, live.items, 5, conn,
                                                                    opc_ui::proto::Notation::Index, intensities));
            });
    }
};

// The Items tab's whole frame: 170 new values, the highlight over every item, the grid.
void BM_ItemsGridLiveFrame(benchmark::State& state) {
    Tab tab;
    for (auto _ : state) tab.frame(changes_per_frame, true, true);
}
BENCHMARK(BM_ItemsGridLiveFrame)->Unit(benchmark::kMillisecond);

// The grid alone, nothing changing: what a screenful of rows costs.
void BM_ItemsGridStillFrame(benchmark::State& state) {
    Tab tab;
    for (auto _ : state) tab.frame(0, false, true);
}
BENCHMARK(BM_ItemsGridStillFrame)->Unit(benchmark::kMillisecond);

// The change highlight alone over 100,000 items with 170 changes.
void BM_ItemsGridHighlightPass(benchmark::State& state) {
    Tab tab;
    for (auto _ : state) tab.frame(changes_per_frame, true, false);
}
BENCHMARK(BM_ItemsGridHighlightPass)->Unit(benchmark::kMillisecond);

}  // namespace
