// One headless frame of a Modbus device page whose unit has 100 or 10,000 holding registers, all
// read: the rows are built once, then each frame draws only the visible rows, so both sizes should
// cost about the same. After new readings only the rows whose words changed are formatted again;
// the full rebuild (another map, table or notation) is measured apart.
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

std::shared_ptr<const mb_core::Map> big_map(std::size_t registers) {
    mb_core::Map map;
    map.max_per_read = 125;
    for (std::size_t i = 0; i < registers; ++i) {
        mb_core::Register r;
        // Texts of one width at any size, so the figures compare the page, not the text.
        r.address = std::uint16_t(10000 + i);
        r.name = "reg_" + std::to_string(10000 + i);
        r.type = i % 3 == 0 ? mb_core::ValueType::I16 : mb_core::ValueType::U16;
        if (i % 3 == 0) r.scale = mb_core::Scale::mul(0.1);
        r.unit = "°C";
        map.registers.push_back(std::move(r));
    }
    return std::make_shared<const mb_core::Map>(std::move(map));
}

struct Page {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    mb_ui::plugin::DeviceViewState view;
    std::string id;

    explicit Page(std::size_t registers) {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        o.spawn_scan = [](std::function<void()>) { return true; };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, o);
        mb_engine::model::ConnectionModel c;
        c.profile = mb_ui_test::PluginProbe::store(*plugin).connections.at(1);
        id = c.profile.id;
        auto unit = mb_engine::model::UnitModel::make("big", "big.mbmap.json", true, 1, 1000, big_map(registers));
        unit.status = {mb_engine::model::UnitStatus::Answering{}};
        for (std::size_t i = 0; i < unit.readings.size(); ++i)
            unit.readings[i] = mb_engine::model::Reading{{std::uint16_t(1000 + i % 1000)}, 1'000'000};
        c.units.push_back(std::move(unit));
        mb_ui_test::PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
        view.unit = 1;
        view.selected = registers / 2;
        view.register_address = std::uint16_t(10000 + registers / 2);  // scrolls the middle into view
    }
    void draw(tessel_ui::Ui& ui) {
        auto host = plugin->page_ctx();
        mb_ui::device::show_device(ui, host, view, id);
    }
};

void BM_DevicePageFrame(benchmark::State& state) {
    tessel_ui::testing::Harness h;
    Page page(std::size_t(state.range(0)));
    h.move_mouse({700, 400});
    const auto frame = [&](tessel_ui::Ui& ui) { page.draw(ui); };
    h.frame(frame);
    h.frame(frame);
    const auto builds = page.view.device->rows.builds;
    for (auto _ : state) h.frame(frame);
    state.counters["rebuilds"] = double(page.view.device->rows.builds - builds);
}
BENCHMARK(BM_DevicePageFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame after new readings: the page copies the unit's readings the engine names as written,
// brings their rows up to date and draws. `words` says whether the block of 125 registers also
// changed its words (a poll's answer), or only the count of answered blocks moved.
void frame_after_readings(benchmark::State& state, bool words) {
    tessel_ui::testing::Harness h;
    Page page(std::size_t(state.range(0)));
    h.move_mouse({700, 400});
    const auto frame = [&](tessel_ui::Ui& ui) { page.draw(ui); };
    h.frame(frame);
    auto& unit = mb_ui_test::PluginProbe::idle_state(*page.plugin).connections.back().units.back();
    std::vector<std::uint32_t> block(std::min<std::size_t>(125, unit.readings.size()));
    std::iota(block.begin(), block.end(), 0u);
    std::uint16_t value = 0;
    const auto compared = page.view.device->rows.compared;
    for (auto _ : state) {
        // As one more answered block, written as the engine writes it.
        ++unit.reads;
        if (words) {
            ++value;
            for (const std::uint32_t i : block) unit.readings[i]->words[0] = value;
        }
        unit.changes.note(block);
        h.frame(frame);
    }
    state.counters["rows_compared"] =
        benchmark::Counter(double(page.view.device->rows.compared - compared), benchmark::Counter::kAvgIterations);
}
void BM_DevicePageFrameAfterNewReadings(benchmark::State& state) { frame_after_readings(state, false); }
BENCHMARK(BM_DevicePageFrameAfterNewReadings)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_DevicePageFrameAfterNewBlock(benchmark::State& state) { frame_after_readings(state, true); }
BENCHMARK(BM_DevicePageFrameAfterNewBlock)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A unit of `registers` holding registers, every one read, beside its row model.
struct RowsBench {
    std::shared_ptr<const mb_core::Map> map;
    mb_engine::model::UnitModel unit;
    mb_ui::device::RegisterRows rows;
    std::uint64_t stamp = 0;
    explicit RowsBench(std::size_t registers)
        : map(big_map(registers)), unit(mb_engine::model::UnitModel::make("big", "big.mbmap.json", true, 1, 1000, map)) {
        for (auto& r : unit.readings) r = mb_engine::model::Reading{{42}, 1};
    }
    void refresh(mb_core::Notation notation) {
        rows.refresh(++stamp, notation, mb_core::RegisterKind::Holding, unit, *map);
    }
};

// The row model after a poll's answer: one block of 125 registers holds new words.
void BM_DeviceRowsAfterNewBlock(benchmark::State& state) {
    RowsBench b(std::size_t(state.range(0)));
    auto& unit = b.unit;
    std::uint16_t value = 0;
    const std::size_t block = std::min<std::size_t>(125, unit.readings.size());
    for (auto _ : state) {
        ++value;
        for (std::size_t i = 0; i < block; ++i) unit.readings[i]->words[0] = value;
        b.refresh(mb_core::Notation::ZeroBased);
    }
}
BENCHMARK(BM_DeviceRowsAfterNewBlock)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with the block's registers named, as the page hands them on from the engine.
void BM_DeviceRowsAfterNamedBlock(benchmark::State& state) {
    RowsBench b(std::size_t(state.range(0)));
    auto& unit = b.unit;
    std::uint16_t value = 0;
    std::vector<std::uint32_t> block(std::min<std::size_t>(125, unit.readings.size()));
    std::iota(block.begin(), block.end(), 0u);
    mb_ui::device::WrittenReadings written;
    for (auto _ : state) {
        ++value;
        for (const std::uint32_t i : block) unit.readings[i]->words[0] = value;
        written.clear();
        written.add(block, unit.readings.size());
        b.rows.refresh(++b.stamp, mb_core::Notation::ZeroBased, mb_core::RegisterKind::Holding, unit, *b.map, &written);
    }
}
BENCHMARK(BM_DeviceRowsAfterNamedBlock)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The full rebuild of every row: once per change of map, table or notation, not per poll.
void BM_DeviceRowsRebuild(benchmark::State& state) {
    RowsBench b(std::size_t(state.range(0)));
    bool one_based = false;
    for (auto _ : state) {
        one_based = !one_based;
        b.refresh(one_based ? mb_core::Notation::OneBased : mb_core::Notation::ZeroBased);
    }
}
BENCHMARK(BM_DeviceRowsRebuild)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
