// The native window: GLFW with an OpenGL 3.3 context and Dear ImGui on top. The runner opens the
// window, creates the application inside it once, and draws frames until the window is closed,
// only when something asks for one (input, a repaint request, a wake-up from another thread).
#pragma once

#include <tessel_ui/context.hpp>

#include <hvx_core/result.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessel_ui {

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight (not premultiplied) alpha, rows top to bottom
};

struct WindowOptions {
    std::string app_name;
    std::string title;
    std::string class_name;          // X11 WM_CLASS (the Wayland app id where the window shell can set it)
    WindowIcon icon;
    float inner_width = 0;           // points
    float inner_height = 0;
    float min_inner_width = 0;
    float min_inner_height = 0;
    bool maximized = false;
};

class App {
public:
    virtual ~App() = default;
    // One frame: called between ImGui::NewFrame and ImGui::Render (twice when the frame was
    // discarded and laid out again).
    virtual void update(Context& ctx) = 0;
    // The frame was drawn into the back buffer and is about to be shown.
    virtual void painted(Context&) {}
    // The user asked to close the window: true lets it close; false keeps it open, and the
    // application closes it later with Context::close_window (once its question is answered).
    virtual bool may_close(Context&) { return true; }
    // The window is closing; the last chance to save.
    virtual void on_exit(Context&) {}
};

using CreateApp = std::function<std::unique_ptr<App>(Context&)>;

// Runs until the window closes. An error when no window could be opened (no display, no usable
// OpenGL context); its text describes the cause.
hvx_core::Status run_window(const WindowOptions& options, const CreateApp& create);

}  // namespace tessel_ui
