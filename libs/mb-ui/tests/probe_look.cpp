// The address-range probe of a meter through the real window runner under Xvfb, in both themes: a
// report with ranges in, partly in and not in the map and a table that answered an exception, full
// width and in a narrow area beside a unit without a probe yet. Writes "<out>-<scene>.png" with dark
// and light side by side.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/scan/probe_view.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "look_plugin.hpp"
#include "probe_support.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_core::RegisterKind;
using mb_engine::scanner::RangeHit;

// One size for both the scenes and the runner's window, so the pictures are laid out for the area
// they are drawn in.
constexpr int width = 1280;
constexpr int height = 720;

using mb_ui_test::map_register;

// Draws a fixed report from an idle plug-in state that `reset` fills by hand, so no engine and no
// device is needed. The scene number follows the list given to the base class: 0 is "probe", 1 is
// "narrow".
class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"probe", "narrow"}, {float(width), float(height)}) {
        // The plug-in has to exist first, since the map below is saved into its store.
        mb_ui_look::make_offline_plugin(plugin_, dir_);
        mb_core::Map meter;
        meter.title = "Meter";
        // "power" is an F32 and takes 100 and 101, "status" takes 105. Of the range 100–119 in the
        // report, 3 addresses are thus in the map and 17 are not.
        meter.registers = {map_register(RegisterKind::Holding, 100, mb_core::ValueType::F32, "power"),
                           map_register(RegisterKind::Holding, 105, mb_core::ValueType::U16, "status")};
        // Covers inputs 0–9 completely, which gives the report a range that is fully in the map.
        for (std::uint16_t a = 0; a < 10; ++a)
            meter.registers.push_back(map_register(RegisterKind::Input, a, mb_core::ValueType::U16, "in_" + std::to_string(a)));
        (void)mb_ui::store::save_map_file(PluginProbe::store(*plugin_), "meter.mbmap.json", meter);
    }
    ~Look() override { std::filesystem::remove_all(dir_); }

private:
    void draw(tessel_ui::Ui& ui, int scene, int) override {
        mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
        if (scene == 0) return mb_ui::scan::ranges::show_probe(ui, view, probe_, "line-1");
        // The left area is 360 points wide, then a gap of 20, and the right one runs from 380 to
        // 800, so both fit well within the 1280 of the window.
        const auto area = ui.max_rect();
        ui.child(tessel_ui::Rect(area.min, {area.min.x + 360, area.max.y}),
                 [&](tessel_ui::Ui& left) { mb_ui::scan::ranges::show_probe(left, view, probe_, "line-1"); });
        ui.child(tessel_ui::Rect({area.min.x + 380, area.min.y}, {area.min.x + 380 + 420, area.max.y}),
                 [&](tessel_ui::Ui& right) { mb_ui::scan::ranges::show_probe(right, view, other_, "line-1"); });
    }

    // Builds everything anew, so what one scene leaves in the view states cannot show in the next
    // picture.
    void reset(int) override {
        probe_ = {};
        other_ = {};
        // Index 1 is the "Drive", unit 4. The scan below belongs to unit 3, so this view has no
        // report to show.
        other_.device_index = 1;
        auto& state = PluginProbe::idle_state(*plugin_);
        state = {};
        mb_engine::model::ConnectionModel c;
        c.profile.id = "line-1";
        c.profile.name = "Line 1";
        c.state = {mb_engine::conn::ConnState::Connected{}};
        c.units.push_back(mb_engine::model::UnitModel::make("Meter", "meter.mbmap.json", true, 3, 1000, std::unexpected(std::string("-"))));
        c.units.push_back(mb_engine::model::UnitModel::make("Drive", "", true, 4, 1000, std::unexpected(std::string("-"))));
        state.connections.push_back(std::move(c));
        mb_engine::model::ScanState scan;
        scan.owner = "line-1";
        scan.settings = mb_engine::scanner::ScanSettings{mb_engine::scanner::RangeScan{3, 200, 10}};
        // The fields are kind, exception, first and last. Coils failed as a whole with exception
        // 2; holding registers answer at 100–119 and at 150 alone, with a failed block between
        // them; inputs answer at 0–9, all in the map, and at 180–260, none of it in the map.
        scan.ranges = {RangeHit{RegisterKind::Coil, 2, 0, 199},           RangeHit{RegisterKind::Holding, std::nullopt, 100, 119},
                       RangeHit{RegisterKind::Holding, 2, 120, 149},      RangeHit{RegisterKind::Holding, std::nullopt, 150, 150},
                       RangeHit{RegisterKind::Input, std::nullopt, 0, 9}, RangeHit{RegisterKind::Input, std::nullopt, 180, 260}};
        state.scan = std::move(scan);
    }

    // The process id keeps runs at the same time out of each other's folder.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mb-probe-look-" + std::to_string(::getpid()));
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::plugin::ProbeViewState probe_;
    mb_ui::plugin::ProbeViewState other_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui probe look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
