// The look programs' pictures (the plug-ins' views drawn by the real window runner under Xvfb, for a
// person to look at): the window's framebuffer read back top to bottom, written as one PNG or with the
// dark and light pictures of a scene side by side, and the programs' main.
#pragma once

#include <tessel_ui/runner.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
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

inline bool side_by_side(const std::string& path, const Picture& a, const Picture& b) {
    const int h = std::min(a.h, b.h), w = std::min(a.w, b.w);
    std::vector<unsigned char> out(std::size_t(2 * w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int half = 0; half < 2; ++half) {
            const Picture& from = half ? b : a;
            std::copy_n(&from.rgba[std::size_t(y) * std::size_t(from.w) * 4], std::size_t(w) * 4,
                        &out[(std::size_t(y) * std::size_t(2 * w) + std::size_t(half * w)) * 4]);
        }
    return stbi_write_png(path.c_str(), 2 * w, h, 4, out.data(), 2 * w * 4) != 0;
}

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
