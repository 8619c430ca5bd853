// Renders the simulator page (registers, faults, requests) and the address page with a read
// through the real window runner (under Xvfb with Mesa) into PNGs, so their look can be checked
// by eye:   mb_ui_sim_look <output-stem>   writes <stem>-<scene>.png, dark and light side by side
#include <mb_ui/address/address_page.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/simulator/sim_page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/frame.hpp>

#include <tessel_ui/ui.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using mb_ui_test::PluginProbe;

namespace {

struct Scene {
    const char* name;
    std::optional<mb_ui::plugin::SimPane> pane;  // none: the address page
};
// The index that draw() receives is a position in this array, and scene_names() lists the names in
// the same order, so each picture gets its own scene's name.
constexpr Scene scenes[] = {{"sim-registers", mb_ui::plugin::SimPane::Registers},
                            {"sim-faults", mb_ui::plugin::SimPane::Faults},
                            {"sim-requests", mb_ui::plugin::SimPane::Requests},
                            {"address", std::nullopt}};

std::vector<std::string> scene_names() {
    std::vector<std::string> names;
    for (const auto& scene : scenes) names.emplace_back(scene.name);
    return names;
}

// Builds the record of one Modbus read: unit 10, function 3, start address 0, four registers.
// Records lie 250 ms apart by `seq`, so numbers 1 to 40 run from 0.25 s to 10 s. An unanswered one
// keeps an empty response and a Timeout outcome.
mb_engine::FrameRecord served(std::uint64_t seq, bool answered) {
    mb_engine::FrameRecord r;
    r.seq = seq;
    r.purpose = mb_engine::purpose::served;
    r.unit = 10;
    r.fc = 3;
    r.start_us = seq * 250'000;
    r.request = {10, 3, 0, 0, 0, 4};
    // Taken over the six bytes before the checksum is appended, which then follows low byte first,
    // as Modbus RTU orders it.
    const std::uint16_t crc = mb_core::frame::crc16(r.request);
    r.request.push_back(std::uint8_t(crc & 0xFF));
    r.request.push_back(std::uint8_t(crc >> 8));
    if (answered) r.response = {10, 3, 8, 0, 0xD2, 0, 0x64, 0x01, 0x2C, 0, 0, 0x4F, 0x1A};
    else r.outcome.value = mb_engine::FrameOutcome::Timeout{};
    return r;
}

// Draws the real pages over invented state: the constructor fills the idle state of a plug-in
// without an engine, and draw() shows one scene from it.
class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem, const std::filesystem::path& dir, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, scene_names(), {1280, 760}) {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        // Reports success without running the function it is handed, so no scan work starts.
        o.spawn_scan = [](std::function<void()>) { return true; };
        plugin_ = std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui::plugin::Folders{dir, dir / "maps", dir / "recordings"}, o);
        auto& live = PluginProbe::idle_state(*plugin_);
        mb_engine::model::SimStatus sim;
        sim.connection_id = "simulator";
        sim.running = true;
        sim.unit = 10;
        sim.tcp_address = "127.0.0.1:5020";
        sim.tcp_clients = 2;
        sim.faults.silence_on = true;
        sim.faults.silence_n = 5;
        const auto entry = PluginProbe::store(*plugin_).maps.find("cold-room-controller.mbmap.json");
        // A missing entry, or one that holds something other than a map, leaves `sim.map` null;
        // the register count below is then 0 and no values or generators are added.
        if (entry != PluginProbe::store(*plugin_).maps.end())
            if (const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second)) sim.map = *map;
        const std::size_t n = sim.map ? sim.map->registers.size() : 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Values and generators go in by register index, one of each per register: 4.5, 1.5,
            // 3.0, 4.5 and so on, with the generator kinds starting over at register 5.
            sim.values.push_back(i == 0 ? 4.5 : double(i) * 1.5);
            using K = mb_engine::sim::device::GeneratorKind;
            const K kinds[] = {K::Fixed, K::Noise, K::Ramp, K::Sine, K::Step};
            sim.generators.push_back({kinds[i % 5], 300, 0.1});
        }
        live.simulators.push_back(sim);
        mb_engine::model::ConnectionModel sim_conn;
        sim_conn.profile = PluginProbe::store(*plugin_).connections.at(0);
        // Every fifth request goes unanswered, in step with `silence_n` above: 5, 10 and so on to
        // 40, which makes 8 timeouts among 40 frames.
        for (std::uint64_t s = 1; s <= 40; ++s) sim_conn.frames.push_back(served(s, s % 5 != 0));
        sim_conn.frame_count = 40;
        live.connections.push_back(std::move(sim_conn));
        mb_engine::model::ConnectionModel client;
        client.profile = PluginProbe::store(*plugin_).connections.at(1);
        mb_engine::model::RequestEntry read;
        read.request_id = 7;
        read.start = 100;
        read.count = 4;
        read.unit = 10;
        read.time_us = mb_engine::shared::engine_now_us();
        read.result.value = mb_engine::model::RequestResult::Done{{0x4049, 0x0FDB, 0xFFFF, 0x00FF}, 12'300};
        client.requests.push_back(read);
        live.connections.push_back(std::move(client));
        // Must equal the `request_id` of the entry queued on the client connection, which ties the
        // address page's state to that finished read; the typed address, count and unit repeat its
        // values.
        address_.request_id = 7;
        address_.address = "100";
        address_.count = "4";
        address_.unit = "10";
    }

private:
    // Nothing to restore between scenes: draw() sets the simulator pane each time, and the address
    // state stays as the constructor left it.
    void reset(int) override {}

    void draw(tessel_ui::Ui& ui, int index, int) override {
        const Scene& scene = scenes[index];
        if (scene.pane) {
            sim_.pane = *scene.pane;
            mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
            mb_ui::simulator::show_simulator(ui, view, sim_, "simulator");
        } else {
            mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
            mb_ui::address::show_address(ui, view, address_, "simulator-client");
        }
        // No engine runs to take commands, so whatever the pages queued is dropped after each draw
        // instead of piling up.
        PluginProbe::commands(*plugin_).clear();
    }

    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::plugin::SimulatorViewState sim_;
    mb_ui::plugin::AddressViewState address_;
};

}  // namespace

int main(int argc, char** argv) {
    // Declared ahead of run_look() so that the folder outlasts the call; the lambda captures it by
    // reference and the plug-in's data, maps and recordings paths lie in it.
    const tessel_ui::look::LookFolder dir("mb-ui-sim-look");
    return tessel_ui::look::run_look(argc, argv, "mb-ui simulator look", 1280, 760,
                                     [&](tessel_ui::Context& ctx, std::string stem, bool& ok) {
                                         return std::make_unique<LookApp>(ctx, std::move(stem), dir.path(), ok);
                                     });
}
