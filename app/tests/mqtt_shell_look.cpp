// The whole window over the MQTT plug-in, for a person to look at: the Problems section listing an
// expiring client certificate, the breadcrumbs of a Topics tab and the status bar's MQTT part, in
// both themes side by side. Run under Xvfb: `halvex_mqtt_shell_look <stem>` writes "<stem>.png".
#include "mqtt_shell_setup.hpp"

#include <tessel_ui_testing/look_pictures.hpp>

#include <cstdio>

namespace {

class ShellLook : public tessel_ui::App {
public:
    ShellLook(tessel_ui::Context& ctx, std::string stem, bool& ok) : stem_(std::move(stem)), ok_(ok) {
        tessel_ui::theme::install(ctx, true);
        if (!halvex_test::make_client_certificate(pki_ / "client.pem", pki_ / "client.key")) ok_ = false;
        app_ = halvex_test::mqtt_shell(dir_.path(), pki_ / "client.pem");
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
    }

    void update(tessel_ui::Context& ctx) override {
        app_->dark = theme_ == 0;
        app_->update(ctx);
        ctx.request_repaint();
    }

    void painted(tessel_ui::Context& ctx) override {
        app_->painted(ctx);
        if (++frame_ < frames_per_theme) return;
        frame_ = 0;
        pictures_[theme_] = tessel_ui::look::read_picture();
        if (++theme_ < 2) return;
        const std::string path = stem_ + ".png";
        if (!tessel_ui::look::side_by_side(path, pictures_[0], pictures_[1])) ok_ = false;
        else std::printf("%s\n", path.c_str());
        glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

private:
    static constexpr int frames_per_theme = 8;
    hvx_test::TempDir dir_, pki_;
    std::unique_ptr<halvex::frame::App> app_;
    std::string stem_;
    bool& ok_;
    int frame_ = 0, theme_ = 0;
    tessel_ui::look::Picture pictures_[2];
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "halvex mqtt shell look", 1280, 760,
                                     [](tessel_ui::Context& ctx, std::string stem, bool& ok) -> std::unique_ptr<tessel_ui::App> {
                                         return std::make_unique<ShellLook>(ctx, std::move(stem), ok);
                                     });
}
