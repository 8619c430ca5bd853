// The Scan tab's unit-ID scan through the real window runner under Xvfb, in both themes: a finished
// scan of an RTU line behind an FTDI adapter at 16 ms (configured, silent, excepting and guessed
// units, the refused-start notice and the latency hint), the same page in a narrow panel, and a scan
// still running with nothing found yet. Writes "<out>-<scene>.png" with dark and light side by side.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/scan/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui/ui.hpp>

#include <imgui.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "look_plugin.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::scanner::UnitFinding;

constexpr int width = 1280;
constexpr int height = 800;

// Scene numbers follow the order of the names given to the base: 0 is the finished scan, 1 the
// same in a narrow panel, 2 the running one. reset() builds the state and draw() shows it.
class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"scan", "scan-narrow", "scan-running"}, {float(width), float(height)}) {
        mb_ui_look::make_offline_plugin(plugin_, dir_);
    }
    ~Look() override { std::filesystem::remove_all(dir_); }

private:
    void draw(tessel_ui::Ui& ui, int scene, int) override {
        mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
        const auto page = [&](tessel_ui::Ui& area) { mb_ui::scan::show_scan(area, view, scan_, "line-1"); };
        if (scene != 1) {
            page(ui);
            return;
        }
        // The panel is 420 wide, starts at the cursor and reaches the bottom of the area. The line
        // is drawn half a pixel past its right edge, so that it covers one whole pixel column.
        const tessel_ui::Rect narrow(ui.cursor(), {ui.cursor().x + 420, ui.max_rect().max.y});
        ui.child(narrow, page);
        ui.painter().vline(narrow.max.x + 0.5f, narrow.min.y, narrow.max.y, {1, ui.colours().border});
    }

    void reset(int scene) override {
        scan_ = {};
        // The port here must match rtu.path below, because the page looks the adapter up again
        // when the connection's port changes, and this made-up adapter would be lost.
        scan_.adapter = {mb_ui::views::SerialAdapter{"ttyUSB0", std::string("FTDI FT232R"), true, 16, false}, "/dev/ttyUSB0"};
        // The same 20 ms appears in the scan's settings below and, as 20'000 µs, in the units
        // without a reply.
        scan_.form[2] = "20";
        if (scene != 2) scan_.error = "to must be a unit ID from 1 to 247";
        auto& state = PluginProbe::idle_state(*plugin_);
        state = {};
        mb_engine::model::ConnectionModel c;
        c.profile.id = "line-1";
        c.profile.name = "Line 1";
        mb_engine::RtuTransport rtu;
        rtu.path = "/dev/ttyUSB0";
        rtu.line = {9600, 8, mb_core::Parity::None, 1};
        c.profile.transport = {rtu};
        c.state = {mb_engine::conn::ConnState::Connected{}};
        const char* names[] = {"Boiler", "Pump skid"};
        // Unit IDs start at 1, hence the id - 1 for the name.
        for (std::uint8_t id = 1; id <= 2; ++id) {
            auto u = mb_engine::model::UnitModel::make(names[id - 1], "", true, id, 1000, std::unexpected(std::string("-")));
            u.latency_avg = id == 1 ? 3'200 : 18'600;
            c.units.push_back(std::move(u));
        }
        state.connections.push_back(std::move(c));
        const auto now = mb_engine::shared::engine_now_us();
        mb_engine::model::ScanState scan;
        scan.owner = "line-1";
        scan.settings = {mb_engine::scanner::UnitScan{1, 247, true, 20}};
        scan.total = 247;
        // Shows a scan that began 12 seconds ago. If the engine's clock has not reached 12 seconds
        // yet, the start is 0, so the subtraction cannot go below zero.
        scan.started_us = now > 12'000'000 ? now - 12'000'000 : 0;
        // The running scene leaves scan.units empty: 96 of 247 units have been tried and nothing
        // has been found.
        if (scene == 2) {
            scan.running = true;
            scan.progress = 96;
        } else {
            scan.progress = 247;
            // Unit 1 is configured and answers, 4 replies with an exception, 9 and 17 answer
            // without being configured, and 17 has no value. Configured unit 2 is missing here on
            // purpose, so it becomes the silent one.
            const UnitFinding answers[] = {{1, 3'400, UnitFinding::Value{0x00E6}}, {4, 2'100, UnitFinding::Exception{2}},
                                           {9, 11'800, UnitFinding::Value{0x00E6}}, {17, 900, UnitFinding::Value{std::nullopt}}};
            // Every unit from 1 to 247 gets one finding, in order, so the list agrees with the
            // total and the progress.
            for (int unit = 1; unit <= 247; ++unit) {
                const auto answer = std::ranges::find(answers, unit, &UnitFinding::unit);
                scan.units.push_back(answer != std::end(answers) ? *answer
                                                                 : UnitFinding{std::uint8_t(unit), 20'000, UnitFinding::NoReply{}});
            }
        }
        state.scan = std::move(scan);
        state.changed_at_us = now;
        // The state was put back to its defaults above, so the version is set again; taking it
        // from phase() gives different phases different versions.
        state.version = std::uint64_t(phase() + 1);
    }

    // The process ID keeps runs at the same time out of each other's folder, which the destructor
    // deletes.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mb-scan-look-" + std::to_string(::getpid()));
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::plugin::ScanViewState scan_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui scan look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
