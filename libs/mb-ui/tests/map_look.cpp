// The register-map page through the real window runner under Xvfb, in both themes: the cold-room
// map in the table with a register selected and an unsaved edit, its JSON text, and the
// comparison with the saved file. Writes "<out>-<scene>.png" with dark and light side by side.
#include <mb_ui/map_editor/editor.hpp>
#include <mb_ui/map_editor/page.hpp>
#include <mb_ui/plugin.hpp>

#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>

#include <tessel_ui_testing/look_pictures.hpp>

#include <imgui.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr const char* names[] = {"map-table", "map-json", "map-diff"};
constexpr int scenes = 3;

class Look final : public tessel_ui::App {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok) : stem_(std::move(stem)), ok_(ok) {
        tessel_ui::theme::install(ctx, true);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
        mb_ui::ModbusPlugin::Options options;
        options.start_engine = false;
        options.spawn_scan = [](std::function<void()>) { return true; };
        plugin_.emplace(mb_ui::ModbusPlugin::Folders{dir_ / "modbus", dir_ / "modbus" / "maps", dir_ / "modbus" / "recordings"}, options);
        reset();
    }
    ~Look() override { std::filesystem::remove_all(dir_); }

    void update(tessel_ui::Context& ctx) override {
        if (frame_ == 0) ctx.set_dark(phase_ % 2 == 0);
        ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {float(width), float(height)}, ctx.colours().panel.to_imgui());
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({float(width), float(height)});
        ImGui::Begin("look-map", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        tessel_ui::Ui ui(ctx);
        mb_ui::views::map::show_map_page(ui, *plugin_, doc_);
        ImGui::End();
        ctx.request_repaint();
    }

    void painted(tessel_ui::Context&) override {
        if (++frame_ < 8) return;
        frame_ = 0;
        pictures_[phase_ % 2] = tessel_ui::look::read_picture();
        if (phase_ % 2 == 1) {
            const std::string path = stem_ + "-" + names[phase_ / 2] + ".png";
            if (!tessel_ui::look::side_by_side(path, pictures_[0], pictures_[1])) ok_ = false;
            else std::printf("%s\n", path.c_str());
        }
        if (++phase_ == 2 * scenes) {
            glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
            return;
        }
        if (phase_ % 2 == 0) reset();
    }

private:
    void reset() {
        doc_ = {.file = "cold-room-controller.mbmap.json"};
        doc_.page = std::uint8_t(phase_ / 2);
        if (!mb_ui::views::map::follow_file(*plugin_, doc_)) return;
        doc_.selected = 1;
        mb_ui::views::map::apply_commit(plugin_->pending_toast, doc_, 1, mb_ui::views::map::Column::Unit, "\u00B0F",
                                        plugin_->notation);
        mb_ui::views::map::apply_commit(plugin_->pending_toast, doc_, 2, mb_ui::views::map::Column::Max, "12.5",
                                        plugin_->notation);
    }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mb-map-look-" + std::to_string(::getpid()));
    std::string stem_;
    bool& ok_;
    int phase_ = 0, frame_ = 0;
    tessel_ui::look::Picture pictures_[2];
    std::optional<mb_ui::ModbusPlugin> plugin_;
    mb_ui::MapEditorState doc_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui map look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
