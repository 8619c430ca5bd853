// The whole window with the tags page over the real Modbus and MQTT plug-ins and their bench
// simulators, for a person to look at, in both themes side by side: "pairs" is the Gateway check
// segment once the setpoint register and its two copies on the broker are in, "tags" the Tags one.
// Run under Xvfb: `halvex_tags_page_look <stem>` writes "<stem>-pairs.png" and "<stem>-tags.png".
#include "app_probe.hpp"
#include "tags_page_road.hpp"

#include <tessel_ui_testing/look_pictures.hpp>

#include <cstdio>

namespace {

using halvex::frame::act::TagsView;

class PageLook : public tessel_ui::App {
public:
    PageLook(tessel_ui::Context& ctx, std::string stem, bool& ok) : stem_(std::move(stem)), ok_(ok) {
        tessel_ui::theme::install(ctx, true);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
    }

    void update(tessel_ui::Context& ctx) override {
        halvex_test::AppProbe::dark(*road_.app) = theme_ == 0;
        road_.app->update(ctx);
        ctx.request_repaint();
    }

    void painted(tessel_ui::Context&) override {
        // Waits for the simulators and the copies (at most about twenty seconds of frames).
        if (!published_) {
            if (!road_.ready()) return give_up_after(1200);
            published_ = road_.publish_copies();
            if (!published_) ok_ = false;
            road_.app->queue(halvex::frame::act::OpenTags{std::nullopt, TagsView::Pairs});
            return;
        }
        if (!road_.copies_arrived()) return give_up_after(1200);
        if (++frame_ < frames_per_theme) return;
        frame_ = 0;
        pictures_[theme_] = tessel_ui::look::read_picture();
        if (++theme_ < 2) return;
        theme_ = 0;
        const bool pairs = road_.app->fusion().view == TagsView::Pairs;
        const std::string path = stem_ + (pairs ? "-pairs.png" : "-tags.png");
        if (!tessel_ui::look::side_by_side(path, pictures_[0], pictures_[1])) ok_ = false;
        else std::printf("%s\n", path.c_str());
        if (pairs) {
            halvex_test::AppProbe::fusion(*road_.app).view = TagsView::Tags;
            return;
        }
        glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

private:
    static constexpr int frames_per_theme = 8;

    void give_up_after(int frames) {
        if (++waited_ < frames) return;
        ok_ = false;
        glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

    halvex_test::tags_road::Plugins road_;
    std::string stem_;
    bool& ok_;
    bool published_ = false;
    int frame_ = 0, theme_ = 0, waited_ = 0;
    tessel_ui::look::Picture pictures_[2];
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "halvex tags page look", 1440, 820,
                                     [](tessel_ui::Context& ctx, std::string stem, bool& ok) -> std::unique_ptr<tessel_ui::App> {
                                         return std::make_unique<PageLook>(ctx, std::move(stem), ok);
                                     });
}
