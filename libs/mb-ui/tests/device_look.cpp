// The device page's notices and Chart sub-tab and the connection dialog's skeleton through the real
// window runner under Xvfb, in both themes: a chart of the cold room with its alarm summary, a
// failed link over the register table, a unit that stopped answering, and the dialog with check
// messages on two sections. Writes "<out>-<scene>.png" with dark and light side by side.
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/examples.hpp>

#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui_testing/look_pictures.hpp>

#include "look_plugin.hpp"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;
using mb_engine::model::UnitStatus;

// Draws four fixed scenes of the device page and the connection dialog and hands them to the look
// runner. For a scene, reset() rebuilds the state of an engine-less plug-in and the page's view
// state, and draw() then paints the page or the dialog from them. The scene number is the link
// between the parts: it indexes the name list given to the base class and selects the states in
// reset() and the branch in draw(). The size constants serve both the runner's window and the
// scenes.
constexpr int width = 1200;
constexpr int height = 760;

class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"device-chart", "device-link-failed", "device-not-answering", "connection-dialog"},
                       {float(width), float(height)}) {
        mb_ui_look::make_offline_plugin(plugin_, dir_);
    }
    ~Look() override { std::filesystem::remove_all(dir_); }

private:
    // This is the position of "connection-dialog" in the name list above and has to move with it.
    static constexpr int dialog_scene = 3;

    void draw(tessel_ui::Ui& ui, int scene, int) override {
        halvex_test::CtxFixture f;
        // The dialog is drawn without the page behind it. The other scenes show the connection
        // that reset() has just published, both taken from entry 1 of the store.
        if (scene == dialog_scene) plugin_->show_dialogs(f.ctx, ui);
        else {
            mb_ui::plugin::ViewCtx host = plugin_->page_ctx();
            mb_ui::device::show_device(ui, host, view_, PluginProbe::store(*plugin_).connections.at(1).id);
        }
    }

    // The cold room on the plug-in's TCP connection, as the engine would publish it for the scene.
    void reset(int scene) override {
        auto& state = PluginProbe::idle_state(*plugin_);
        // Starting from an empty state keeps connections from piling up from scene to scene.
        state = {};
        mb_engine::model::ConnectionModel c;
        c.profile = PluginProbe::store(*plugin_).connections.at(1);
        auto map = mb_core::examples::cold_room_map();
        map.note = "Probe 2 reads the evaporator; the room probe hangs by the door.";
        auto unit = mb_engine::model::UnitModel::make("Cold room", "cold-room-controller.mbmap.json", true, 10, 1000,
                                                      std::make_shared<const mb_core::Map>(map));
        const auto now = mb_engine::shared::engine_now_us();
        // Registers without a case of their own get distinct words, 20 + 7i, so index 3 would hold
        // 41. temp_aux keeps 0, and the status word has just bit 3 set.
        for (std::size_t i = 0; i < map.registers.size(); ++i) {
            const auto& r = map.registers[i];
            std::uint16_t word = 0;
            if (r.name == "temp_room") word = 42;
            else if (r.name == "alarm_code") word = 2;
            else if (r.name == "status") word = 1u << 3;
            else if (r.name != "temp_aux") word = std::uint16_t(20 + i * 7);
            // The readings are 65 s old. If the engine's clock has not run that long, 0 is used so
            // that the time cannot drop below zero.
            unit.readings[i] = mb_engine::model::Reading{{word, 0, 0, 0}, now > 65'000'000 ? now - 65'000'000 : 0};
            unit.histories[i].charted = mb_engine::model::has_history(r);
            // The curves swing by 0.8 around 2, and the index shifts each wave so that they do not
            // cover one another. temp_room also climbs by 0.01 a point, 2.39 over the 240 points.
            for (int k = 0; k < 240; ++k)
                unit.histories[i].push(float(2 + 0.8 * std::sin(k / 18.0 + double(i)) + (r.name == "temp_room" ? k * 0.01 : 0.0)));
        }
        c.state = ConnState{ConnState::Connected{}};
        unit.status = {UnitStatus::Answering{}};
        if (scene == 1) c.state = ConnState{ConnState::Failed{"connection refused", std::nullopt, now > 75'000'000 ? now - 75'000'000 : 0}};
        // The next try lies 2.2 s ahead of the clock, so the notice has a wait to count down.
        if (scene == 2) unit.status = {UnitStatus::NotAnswering{3, now + 2'200'000}};
        c.units.push_back(std::move(unit));
        state.connections.push_back(std::move(c));
        state.version = std::uint64_t(phase() + 1);
        // A new view state drops the chart's kept selection, so each scene makes its default
        // again.
        view_ = {};
        view_.unit = 10;
        view_.page = scene == 0 || scene == 2 ? mb_ui::device::Page::Chart : mb_ui::device::Page::Registers;
        if (scene == dialog_scene) {
            halvex_test::CtxFixture f;
            // Opening the connection creates the dialog state that the next line dereferences, so
            // it has to come first.
            plugin_->open_connection(f.ctx, PluginProbe::store(*plugin_).connections.at(1).id);
            auto& d = *PluginProbe::dialogs(*plugin_).connection;
            // The form is filled in by hand and the checks are called directly, so their messages
            // stand in the dialog without a click.
            d.form.port = "0";
            d.form.ssh.enabled = true;
            d.form.ssh.host = "bastion.example.com";
            (void)mb_ui::connection_dialog::apply_checks(d);
        }
    }

    // The process id in the name keeps two runs at the same time out of each other's folder.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mb-device-look-" + std::to_string(::getpid()));
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::plugin::DeviceViewState view_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui device look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
