// The look programs' pictures (the plug-ins' views drawn by the real window runner under Xvfb, for a
// person to look at): the window's framebuffer read back top to bottom, written as one PNG or with the
// dark and light pictures of a scene side by side, and the programs' main.
#pragma once

#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tessel_ui::look {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;  // top to bottom
};

inline Picture read_picture() {
    Picture p;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &p.w, &p.h);
    std::vector<unsigned char> up(std::size_t(p.w) * std::size_t(p.h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    p.rgba.resize(up.size());
    const std::size_t row = std::size_t(p.w) * 4;
    for (int y = 0; y < p.h; ++y) std::copy_n(&up[std::size_t(p.h - 1 - y) * row], row, &p.rgba[std::size_t(y) * row]);
    return p;
}

inline bool write_picture(const std::string& path, const Picture& p) {
    return stbi_write_png(path.c_str(), p.w, p.h, 4, p.rgba.data(), p.w * 4) != 0;
}

// Columns [x0, x0 + width) of two pictures side by side (all of them by default).
inline bool side_by_side(const std::string& path, const Picture& a, const Picture& b, int x0 = 0,
                         int width = std::numeric_limits<int>::max()) {
    const int h = std::min(a.h, b.h), w = std::min(width, std::min(a.w, b.w) - x0);
    if (h <= 0 || w <= 0) return false;
    std::vector<unsigned char> out(std::size_t(2 * w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int half = 0; half < 2; ++half) {
            const Picture& from = half ? b : a;
            std::copy_n(&from.rgba[(std::size_t(y) * std::size_t(from.w) + std::size_t(x0)) * 4], std::size_t(w) * 4,
                        &out[(std::size_t(y) * std::size_t(2 * w) + std::size_t(half * w)) * 4]);
        }
    return stbi_write_png(path.c_str(), 2 * w, h, 4, out.data(), 2 * w * 4) != 0;
}

// A look program's scenes, each drawn into the whole window for eight frames in the dark theme and
// eight in the light one, then written as "<stem>-<name>.png" with the two side by side. `reset`
// sets a scene up before each theme's first frame; `draw` draws it (`frame` counts from 0 in a theme).
// The mouse is off, so a hover never changes a picture.
class ThemedScenes : public tessel_ui::App {
public:
    ThemedScenes(tessel_ui::Context& ctx, std::string stem, bool& ok, std::vector<std::string> names, ImVec2 size)
        : stem_(std::move(stem)), ok_(ok), names_(std::move(names)), size_(size) {
        tessel_ui::theme::install(ctx, true);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
    }

    void update(tessel_ui::Context& ctx) final {
        if (phase_ == 2 * int(names_.size())) return;  // the window is closing
        if (frame_ == 0) {
            ctx.set_dark(phase_ % 2 == 0);
            reset(scene());
        }
        ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, size_, ctx.colours().panel.to_imgui());
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(size_);
        ImGui::Begin("look", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        tessel_ui::Ui ui(ctx);
        draw(ui, scene(), frame_);
        ImGui::End();
        ctx.request_repaint();
    }

    void painted(tessel_ui::Context&) final {
        if (++frame_ < frames_per_theme) return;
        frame_ = 0;
        pictures_[phase_ % 2] = read_picture();
        if (phase_ % 2 == 1) {
            const std::string path = stem_ + "-" + names_[std::size_t(scene())] + ".png";
            if (!side_by_side(path, pictures_[0], pictures_[1])) ok_ = false;
            else std::printf("%s\n", path.c_str());
        }
        if (++phase_ == 2 * int(names_.size())) glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

protected:
    virtual void reset(int scene) = 0;
    virtual void draw(tessel_ui::Ui& ui, int scene, int frame) = 0;
    // Counts up once per theme drawn, so a scene's engine state can carry a new version each time.
    int phase() const { return phase_; }

private:
    static constexpr int frames_per_theme = 8;
    int scene() const { return phase_ / 2; }

    std::string stem_;
    bool& ok_;
    std::vector<std::string> names_;
    ImVec2 size_;
    int phase_ = 0, frame_ = 0;
    Picture pictures_[2];
};

// A folder of a look program's own under /tmp (settings, maps, recordings the views read), removed
// with it.
class LookFolder {
public:
    explicit LookFolder(const std::string& prefix) {
        std::string name = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(name.data())) path_ = name;
    }
    ~LookFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    LookFolder(const LookFolder&) = delete;
    LookFolder& operator=(const LookFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The main of a look program `name` ("mb-ui writes look"): one argument, the output stem; `make`
// builds the app, which clears `ok` when a picture could not be written.
using LookFactory = std::function<std::unique_ptr<tessel_ui::App>(tessel_ui::Context&, std::string stem, bool& ok)>;
inline int run_look(int argc, char** argv, const std::string& name, int width, int height, const LookFactory& make) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output stem>\n", argv[0]);
        return 2;
    }
    bool ok = true;
    tessel_ui::WindowOptions options;
    options.title = name;
    options.class_name = name;
    std::replace(options.class_name.begin(), options.class_name.end(), ' ', '-');
    options.inner_width = width;
    options.inner_height = height;
    auto status = tessel_ui::run_window(options, [&](tessel_ui::Context& ctx) { return make(ctx, argv[1], ok); });
    if (!status) {
        std::fprintf(stderr, "look: %s\n", status.error().c_str());
        return 1;
    }
    return ok ? 0 : 1;
}

}  // namespace tessel_ui::look
