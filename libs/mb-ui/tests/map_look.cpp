// The register-map page through the real window runner under Xvfb, in both themes: the cold-room
// map in the table with a register selected and an unsaved edit, its JSON text, and the
// comparison with the saved file. Writes "<out>-<scene>.png" with dark and light side by side.
#include <mb_ui/map_editor/editor.hpp>
#include <mb_ui/map_editor/page.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>

#include <tessel_ui_testing/look_pictures.hpp>

#include "look_plugin.hpp"

#include <imgui.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int width = 1280;
constexpr int height = 720;

class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"map-table", "map-json", "map-diff"}, {float(width), float(height)}) {
        mb_ui_look::make_offline_plugin(plugin_, dir_);
    }
    ~Look() override { std::filesystem::remove_all(dir_); }

private:
    void draw(tessel_ui::Ui& ui, int, int) override {
        mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
        mb_ui::map_editor::show_map_page(ui, view, doc_);
    }

    void reset(int scene) override {
        doc_ = {.file = "cold-room-controller.mbmap.json"};
        doc_.page = mb_ui::plugin::MapPage(scene);
        if (!mb_ui::map_editor::follow_file(plugin_->page_ctx(), doc_)) return;
        doc_.selected = 1;
        mb_ui::map_editor::apply_commit(plugin_->page_ctx().sink.toast_slot(), doc_, 1, mb_ui::map_editor::Column::Unit, "\u00B0F",
                                        mb_ui_test::PluginProbe::settings(*plugin_).notation);
        mb_ui::map_editor::apply_commit(plugin_->page_ctx().sink.toast_slot(), doc_, 2, mb_ui::map_editor::Column::Max, "12.5",
                                        mb_ui_test::PluginProbe::settings(*plugin_).notation);
    }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mb-map-look-" + std::to_string(::getpid()));
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::plugin::MapEditorState doc_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui map look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
