// The whole window over the MQTT plug-in, for a person to look at, in both themes side by side:
// "problems" lists an expiring client certificate in the Problems section under the breadcrumbs of a
// Topics tab and the status bar's MQTT part; "live" shows the bench simulator's connection once it
// is up, with its notices in the explorer and the message rate and keep-alive in the status bar.
// Run under Xvfb: `halvex_mqtt_shell_look <stem>` writes "<stem>-problems.png" and "<stem>-live.png".
#include "app_probe.hpp"
#include "mqtt_shell_setup.hpp"

#include <mqtt_ui_testing/plugin_probe.hpp>
#include <tessel_ui_testing/look_pictures.hpp>

#include <cstdio>

namespace {

class ShellLook : public tessel_ui::App {
public:
    ShellLook(tessel_ui::Context& ctx, std::string stem, bool& ok) : stem_(std::move(stem)), ok_(ok) {
        tessel_ui::theme::install(ctx, true);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
        if (!halvex_test::make_client_certificate(pki_ / "client.pem", pki_ / "client.key")) ok_ = false;
        app_ = halvex_test::mqtt_shell(problems_dir_.path(), pki_ / "client.pem");
    }

    void update(tessel_ui::Context& ctx) override {
        halvex_test::AppProbe::dark(*app_) = theme_ == 0;
        app_->update(ctx);
        ctx.request_repaint();
    }

    void painted(tessel_ui::Context&) override {
        // The live scene waits for the simulator's connection (at most about ten seconds of frames).
        if (live_ && theme_ == 0 && frame_ == 0 && mqtt_ui_test::PluginProbe::connection_state(*plugin_, "mqsim") != halvex::LinkState::Serving && ++waited_ < 600) return;
        if (++frame_ < frames_per_theme) return;
        frame_ = 0;
        pictures_[theme_] = tessel_ui::look::read_picture();
        if (++theme_ < 2) return;
        theme_ = 0;
        const std::string path = stem_ + (live_ ? "-live.png" : "-problems.png");
        if (!tessel_ui::look::side_by_side(path, pictures_[0], pictures_[1])) ok_ = false;
        else std::printf("%s\n", path.c_str());
        if (live_) {
            plugin_->shutdown();
            glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
            return;
        }
        live_ = true;
        app_ = halvex_test::mqtt_live_shell(live_dir_.path(), plugin_);
    }

private:
    static constexpr int frames_per_theme = 8;
    hvx_test::TempDir problems_dir_, live_dir_, pki_;
    std::unique_ptr<halvex::frame::App> app_;
    mqtt_ui::plugin::MqttPlugin* plugin_ = nullptr;
    std::string stem_;
    bool& ok_;
    bool live_ = false;
    int frame_ = 0, theme_ = 0, waited_ = 0;
    tessel_ui::look::Picture pictures_[2];
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "halvex mqtt shell look", 1280, 760,
                                     [](tessel_ui::Context& ctx, std::string stem, bool& ok) -> std::unique_ptr<tessel_ui::App> {
                                         return std::make_unique<ShellLook>(ctx, std::move(stem), ok);
                                     });
}
