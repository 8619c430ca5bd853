// The Bus page of an RTU line (a silent unit, a disabled one, an FTDI adapter at 16 ms, a busy
// timeline) and the Recordings page (two recordings, the delete confirmation open) through the real
// window runner under Xvfb, in both themes. Writes "<out>-<scene>.png" with dark and light side by side.
#include <mb_ui/bus/page.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/recordings/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "look_plugin.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::model::UnitStatus;

constexpr int width = 1280;
constexpr int height = 800;

class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"bus", "recordings"}, {float(width), float(height)}) {
        mb_ui_look::make_offline_plugin(plugin_, dir_, [this](std::function<void()> body) {
            scans_.push_back(std::move(body));
            return true;
        });
        recordings();
        // The engine clock starts at its first use; let it pass the timeline's 2 s so the scene's
        // log fits behind "now".
        (void)mb_engine::shared::engine_now_us();
        std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    }
    ~Look() override { std::filesystem::remove_all(dir_); }

private:
    void draw(tessel_ui::Ui& ui, int scene, int frame) override {
        if (scene == 0) {
            std::vector<halvex::PluginRequest> requests;
            mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
            mb_ui::bus::show(ui, view, bus_, "line-1", requests);
        } else {
            // The page's scan of the folder runs here, between the plug-in's scan steps, as the
            // worker thread would run it between frames.
            mb_ui_test::PluginProbe::recordings(*plugin_).follow_scan();
            for (auto& scan : std::exchange(scans_, {})) scan();
            mb_ui_test::PluginProbe::recordings(*plugin_).follow_scan();
            mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
            mb_ui::recordings::show(ui, view, recordings_);
            if (frame == 2 && !recordings_.list.entries.empty()) recordings_.pending_delete = recordings_.list.entries.front();
        }
    }

    void recordings() {
        const auto folder = PluginProbe::store(*plugin_).recordings_dir;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "line-1-20261227-141500-readings.csv") << "time,unit,register,raw_words,value,unit_of_measure\n1,1,a,1,1,\n";
        std::ofstream(folder / "line-1-20261227-141500-frames.txt") << "> 01 03 00 00 00 0A C5 CD\n< 01 03 02 00 07 F9 86\n";
        std::ofstream(folder / "bench-frames.txt") << "> 02 03 00 00 00 01 84 39\n";
    }

    // An RTU line at 19200 8E1 with three units, as the engine would publish it.
    void reset(int) override {
        recordings_ = {};
        bus_ = {};
        bus_.adapter = {mb_ui::views::SerialAdapter{"ttyUSB0", std::string("FTDI FT232R"), true, 16, false}, "/dev/ttyUSB0"};
        auto& state = PluginProbe::idle_state(*plugin_);
        state = {};
        mb_engine::model::ConnectionModel c;
        c.profile.id = "line-1";
        c.profile.name = "Line 1";
        mb_engine::RtuTransport rtu;
        rtu.path = "/dev/ttyUSB0";
        rtu.line = {19200, 8, mb_core::Parity::Even, 1};
        c.profile.transport = {rtu};
        c.profile.timeout_ms = 300;
        c.state = {mb_engine::conn::ConnState::Connected{}};
        const auto now = mb_engine::shared::engine_now_us();
        const char* unit_names[] = {"Boiler", "Pump skid", "Chiller"};
        for (std::uint8_t id = 1; id <= 3; ++id) {
            auto u = mb_engine::model::UnitModel::make(unit_names[id - 1], "boiler.mbmap.json", id != 3, id, 500,
                                                       std::unexpected(std::string("-")));
            u.status = id == 1 ? UnitStatus{UnitStatus::Answering{}}
                       : id == 2 ? UnitStatus{UnitStatus::NotAnswering{3, now + 2'200'000}}
                                 : UnitStatus{UnitStatus::Disabled{}};
            u.reads = 12345 / id;
            u.errors = id == 2 ? 17 : 0;
            u.latency_avg = id == 1 ? 18'400 : 0;
            u.latency_p95 = id == 1 ? 24'100 : 0;
            if (id == 2) u.last_error = "timeout";
            c.units.push_back(std::move(u));
        }
        for (std::uint64_t t = now - 2'400'000; t < now; t += 40'000) {
            mb_engine::FrameRecord f;
            f.unit = (t / 40'000) % 3 == 0 ? 2 : 1;
            f.start_us = t;
            f.request = {f.unit, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
            if (f.unit == 2) {
                f.end_us = t + 300'000 > now ? now : t + 30'000;
                f.outcome = {mb_engine::FrameOutcome::Timeout{}};
            } else {
                f.end_us = t + 22'000;
                f.response.assign(25, 0x11);
            }
            c.frames.push_back(std::move(f));
        }
        c.stats.cycle_ms = 80;
        c.stats.occupancy_pct = 64;
        c.stats.timeout_ms = 2100;
        c.stats.timeout_count = 7;
        c.stats.unit_shares = {{410, 55, 1}, {300, 30, 2}};
        state.connections.push_back(std::move(c));
        state.recording = mb_engine::model::RecordingStatus{"line-1", "", now > 65'000'000 ? now - 65'000'000 : 0, 1234, 56};
        state.version = std::uint64_t(phase() + 1);
    }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mb-bus-look-" + std::to_string(::getpid()));
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::plugin::BusViewState bus_;
    mb_ui::plugin::RecordingsState recordings_;
    std::vector<std::function<void()>> scans_;  // recordings scans started and not run yet
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui bus look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
