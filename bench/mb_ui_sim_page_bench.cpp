// One headless frame of the Modbus simulator page: the register grid of a simulator serving 100 or
// 10,000 registers, and the request list over a full frame log (5000 records), both drawing only
// their visible rows. The request list is also measured in the frame after a new record, when the
// page takes a fresh copy of the log and refilters it.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/simulator/sim_page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

namespace {

// Every third register, from index 0, is an F32 scaled by 0.1, the others U16. Numbering from
// 10000 keeps each name at five digits and, at 10,000 registers, ends at address 19999, well
// within 16 bits.
std::shared_ptr<const mb_core::Map> big_map(std::size_t registers) {
    mb_core::Map map;
    for (std::size_t i = 0; i < registers; ++i) {
        mb_core::Register r;
        r.address = std::uint16_t(10000 + i);
        r.name = "reg_" + std::to_string(10000 + i);
        r.type = i % 3 == 0 ? mb_core::ValueType::F32 : mb_core::ValueType::U16;
        if (i % 3 == 0) r.scale = mb_core::Scale::mul(0.1);
        r.unit = "°C";
        map.registers.push_back(std::move(r));
    }
    return std::make_shared<const mb_core::Map>(std::move(map));
}

// Derives the whole record from its sequence number, so the initial log and the records added
// later follow one pattern, starting 1 ms apart.
mb_engine::FrameRecord served(std::uint64_t seq) {
    mb_engine::FrameRecord r;
    r.seq = seq;
    r.purpose = mb_engine::purpose::served;
    r.unit = 10;
    r.fc = 3;
    r.start_us = seq * 1000;
    // Unit 10, function 3, start address 0x2710 (10000, the first register of big_map), count 10.
    r.request = {10, 3, 0x27, 0x10, 0, 10};
    // The CRC must be taken before the two pushes below, as it covers just these six bytes; Modbus
    // RTU sends its low byte first.
    const std::uint16_t crc = mb_core::frame::crc16(r.request);
    r.request.push_back(std::uint8_t(crc & 0xFF));
    r.request.push_back(std::uint8_t(crc >> 8));
    // The length of an RTU answer for ten registers: 3 header bytes, 20 data bytes and 2 CRC
    // bytes; the content is filler.
    r.response.assign(25, 0x11);
    if (seq % 7 == 0) r.outcome.value = mb_engine::FrameOutcome::Timeout{};
    return r;
}

// Holds a plugin whose engine is not started and whose idle state is filled by hand, so nothing is
// polled while frames are timed. The folder is declared before the plugin and therefore outlives
// it on destruction.
struct Page {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    mb_ui::plugin::SimulatorViewState view;
    std::string id = "simulator";

    explicit Page(std::size_t registers) {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        o.spawn_scan = [](std::function<void()>) { return true; };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, o);
        mb_engine::model::SimStatus sim;
        sim.connection_id = id;
        sim.running = true;
        sim.unit = 10;
        sim.tcp_address = "127.0.0.1:5020";
        sim.serial_path = "/dev/pts/7";
        sim.map = big_map(registers);
        // Values and generators are pushed in step with the map, one of each per register index;
        // index 501, for example, gets 1.25 and a Sine.
        for (std::size_t i = 0; i < registers; ++i) {
            sim.values.push_back(double(i % 500) + 0.25);
            sim.generators.push_back({i % 2 ? mb_engine::sim::device::GeneratorKind::Sine : mb_engine::sim::device::GeneratorKind::Fixed, 300, 0.5});
        }
        mb_ui_test::PluginProbe::idle_state(*plugin).simulators.push_back(std::move(sim));
        mb_engine::model::ConnectionModel c;
        c.profile = mb_ui_test::PluginProbe::store(*plugin).connections.at(0);
        for (std::uint64_t s = 1; s <= mb_engine::model::max_frames; ++s) c.frames.push_back(served(s));
        // Equals the last sequence number logged, so that frame_of can number the next record by
        // incrementing it.
        c.frame_count = mb_engine::model::max_frames;
        mb_ui_test::PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
        view.selected = registers / 2;
    }
    void draw(tessel_ui::Ui& ui) {
        auto host = plugin->page_ctx();
        mb_ui::simulator::show_simulator(ui, host, view, id);
    }
};

// Two frames are drawn before the loop, which keeps the first-time set-up out of the figures.
void frame_of(benchmark::State& state, mb_ui::plugin::SimPane pane, bool new_record) {
    tessel_ui::testing::Harness h;
    Page page(std::size_t(state.range(0)));
    page.view.pane = pane;
    h.move_mouse({700, 400});
    const auto frame = [&](tessel_ui::Ui& ui) { page.draw(ui); };
    h.frame(frame);
    h.frame(frame);
    auto& c = mb_ui_test::PluginProbe::idle_state(*page.plugin).connections.back();
    for (auto _ : state) {
        if (new_record) {
            // Dropping the oldest record first holds the log at its full length, so every
            // iteration filters the same number of records.
            c.frames.pop_front();
            c.frames.push_back(served(++c.frame_count));
        }
        h.frame(frame);
    }
}

void BM_SimRegisterGridFrame(benchmark::State& state) { frame_of(state, mb_ui::plugin::SimPane::Registers, false); }
BENCHMARK(BM_SimRegisterGridFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_SimRequestListFrame(benchmark::State& state) { frame_of(state, mb_ui::plugin::SimPane::Requests, false); }
// One size is enough here: the list's length comes from the frame log, not from the register
// count.
BENCHMARK(BM_SimRequestListFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_SimRequestListFrameAfterNewRecord(benchmark::State& state) { frame_of(state, mb_ui::plugin::SimPane::Requests, true); }
BENCHMARK(BM_SimRequestListFrameAfterNewRecord)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

