/*
 * Opens the GLFW window, sets up ImGui and OpenGL in it, and runs the application until the window
 * closes. GLFW callbacks record input in a WindowEvents, GlfwEvents presents it to the frame loop,
 * and the loop calls back to draw each frame. A WindowSession owns the window-system and graphics
 * resources, so a return at any stage of the setup releases what was started by then. Sizes are
 * handled in points, and converted to or from pixels where GLFW and OpenGL are called.
 */
#include <tessel_ui/runner.hpp>

#include <tessel_ui/font_texture.hpp>
#include <tessel_ui/frame_loop.hpp>
#include <tessel_ui/window_fit.hpp>

#include <hvx_core/log.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <fmt/format.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace tessel_ui {
namespace {

constexpr const char* runner_log_target = "tessel_ui::runner";

// The last error GLFW reported; GLFW calls back on the thread that made the failing call.
std::string last_glfw_error;

// Keeps the text for glfw_failure, because GLFW calls report failure only through their return
// value and this callback.
void on_glfw_error(int code, const char* description) {
    last_glfw_error = description ? description : "unknown error";
    HVX_WARN(runner_log_target, "window system error", {"code", code}, {"description", last_glfw_error});
}

std::string glfw_failure(const char* what) {
    if (last_glfw_error.empty()) return what;
    return std::string(what) + ": " + last_glfw_error;
}

// A zero, negative, infinite or NaN scale becomes 1, so callers can divide by the result. The
// horizontal scale serves for both axes.
float content_scale(GLFWwindow* window) {
    float sx = 1, sy = 1;
    glfwGetWindowContentScale(window, &sx, &sy);
    return sx > 0 && std::isfinite(sx) ? sx : 1;
}

// Sizes in points: the framebuffer's pixels divided by the monitor's content scale.
ViewportInfo read_viewport(GLFWwindow* window) {
    // A framebuffer 1920 pixels wide at a scale of 1.5 is 1280 points wide.
    ViewportInfo info;
    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    info.pixels_per_point = content_scale(window);
    info.inner_width = float(fb_w) / info.pixels_per_point;
    info.inner_height = float(fb_h) / info.pixels_per_point;
    info.maximized = glfwGetWindowAttrib(window, GLFW_MAXIMIZED) == GLFW_TRUE;
    return info;
}

// Textures of the widgets, in OpenGL.
class GlTextures final : public TextureLoader {
public:
    // Deleting needs the OpenGL context to be current, so this object must go before the window
    // does.
    ~GlTextures() override {
        if (!names_.empty()) glDeleteTextures(GLsizei(names_.size()), names_.data());
    }
    ImTextureID load(std::string_view name, int width, int height, std::span<const std::uint8_t> rgba,
                     const TextureOptions& options) override {
        // Four bytes a pixel: a 2 x 3 texture needs exactly 24. Widening before the multiplication
        // keeps large dimensions from overflowing int. A mismatch would make OpenGL read past the
        // end of the span.
        if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
            HVX_WARN(runner_log_target, "a texture with a wrong pixel count was not loaded", {"name", name});
            return ImTextureID{};
        }
        // The texture bound before is put back at the end, so a load in the middle of other OpenGL
        // work does not change what that work draws with.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const GLint filter = options.linear ? GL_LINEAR : GL_NEAREST;
        // No mipmaps are uploaded, and OpenGL's default minifying filter expects them, so the
        // filter must be set for the texture to be usable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        const GLint wrap = options.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Rows of four-byte pixels always meet this alignment. It is set here because the value is
        // context-wide state that other uploads may have changed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        names_.push_back(texture);
        // The identifier is the OpenGL texture name itself, widened to pointer size, not a pointer
        // to anything. The texture stays owned by this loader.
        return reinterpret_cast<ImTextureID>(std::uintptr_t(texture));
    }

private:
    std::vector<GLuint> names_;
};

// What the GLFW callbacks record between frames.
struct WindowEvents {
    // Raised by every callback below and cleared by GlfwEvents::take_input, so several events
    // between two checks count as one.
    bool input = false;
    bool scale_changed = false;
    // Collected in order of arrival until the next drawn frame hands them to the context.
    std::vector<KeyEvent> keys;
};

// Requires the user pointer to be set already, which is why run_window sets it before installing
// the callbacks.
WindowEvents& events_of(GLFWwindow* window) { return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window)); }

void install_callbacks(GLFWwindow* window) {
    // Installed before ImGui's back end, which keeps these and calls them after its own.
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
        WindowEvents& e = events_of(w);
        e.input = true;
        // Keys GLFW cannot name arrive as a negative code and are dropped, though they still count
        // as input. Releases are queued too, marked as not pressed, and a repeat counts as both
        // pressed and repeated. Only the low four modifier bits are passed on.
        if (key >= 0) e.keys.push_back({Key(key), Mods(mods & 0x0f), action != GLFW_RELEASE, action == GLFW_REPEAT});
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned) { events_of(w).input = true; });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { events_of(w).input = true; });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { events_of(w).input = true; });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { events_of(w).input = true; });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { events_of(w).input = true; });
    // Not used by ImGui's back end (it polls the pointer), but a moving pointer must draw frames.
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { events_of(w).input = true; });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { events_of(w).input = true; });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { events_of(w).input = true; });
    glfwSetWindowMaximizeCallback(window, [](GLFWwindow* w, int) { events_of(w).input = true; });
    glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) {
        WindowEvents& e = events_of(w);
        e.input = true;
        e.scale_changed = true;
    });
}

class GlfwEvents final : public EventSource {
public:
    GlfwEvents(GLFWwindow* window, WindowEvents& events, std::function<bool()> may_close)
        : window_(window), events_(events), may_close_(std::move(may_close)) {}
    // A close the application holds back keeps the window open and draws its answer.
    bool closing() override {
        if (!glfwWindowShouldClose(window_)) return false;
        if (may_close_()) return true;
        // GLFW leaves its close flag set until told otherwise, so without this the same request
        // would be put to the application again at the next check. Marking input makes the loop
        // see a reason to draw.
        glfwSetWindowShouldClose(window_, GLFW_FALSE);
        events_.input = true;
        return false;
    }
    void poll() override { glfwPollEvents(); }
    // Blocks with no limit; the scheduler's wake ends it by posting an empty event.
    void wait() override { glfwWaitEvents(); }
    void wait_for(std::chrono::nanoseconds limit) override {
        // GLFW takes seconds as a double, so 16 ms is passed as 0.016.
        glfwWaitEventsTimeout(std::chrono::duration<double>(limit).count());
    }
    bool take_input() override {
        // Reading also clears, so each burst of input is reported once.
        const bool input = events_.input;
        events_.input = false;
        return input;
    }

private:
    GLFWwindow* window_;
    WindowEvents& events_;
    std::function<bool()> may_close_;
};

// Owns GLFW, the window and the ImGui context, torn down in reverse order.
struct WindowSession {
    // The pointers and flags record how far the setup got. Set each one only after its step
    // succeeded, since the destructor undoes exactly what they name.
    GLFWwindow* window = nullptr;
    bool glfw_up = false;
    ImGuiContext* imgui = nullptr;
    bool glfw_backend_up = false;
    bool gl_backend_up = false;
    std::unique_ptr<GlTextures> textures;
    std::unique_ptr<FontTexture> font_texture;

    // The order matters: textures and the renderer need the OpenGL context, which goes with the
    // window; both back ends need the ImGui context; and GLFW must outlive everything made through
    // it.
    ~WindowSession() {
        textures.reset();  // while the GL context is current
        font_texture.reset();
        if (gl_backend_up) ImGui_ImplOpenGL3_Shutdown();
        if (glfw_backend_up) ImGui_ImplGlfw_Shutdown();
        if (imgui) ImGui::DestroyContext(imgui);
        if (window) glfwDestroyWindow(window);
        if (glfw_up) glfwTerminate();
    }
};

// The primary monitor's work area in points, or the fixed bound when the window system names none.
WindowSize work_area_points() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return largest_window_without_work_area;
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
    float sx = 1, sy = 1;
    glfwGetMonitorContentScale(monitor, &sx, &sy);
    // Written as negations so that a NaN scale is rejected along with zero and negative ones.
    if (width <= 0 || height <= 0 || !(sx > 0) || !(sy > 0)) return largest_window_without_work_area;
    // An area of 2880 x 1800 at a scale of 2 gives 1440 x 900 points.
    return {float(width) / sx, float(height) / sy};
}

// The stored size, fitted to the screen; a correction is logged.
WindowSize opening_size(const WindowOptions& options) {
    // The minimum size and the work area are both in points, like the stored size, so the three
    // can be compared directly.
    const WindowSize wanted{options.inner_width, options.inner_height};
    const WindowSize fitted =
        fit_window_size(wanted, {options.min_inner_width, options.min_inner_height}, work_area_points());
    if (!(fitted == wanted))
        HVX_WARN(runner_log_target, "the stored window size does not fit the screen; the window opens at a size that does",
                 {"stored", fmt::format("{} x {}", wanted.width, wanted.height)},
                 {"opened", fmt::format("{} x {}", fitted.width, fitted.height)});
    return fitted;
}

}  // namespace

// Blocks until the window closes. The session is declared first and so is destroyed last, after
// the application, context and scheduler that rely on it; keep that order when adding locals.
hvx_core::Status run_window(const WindowOptions& options, const CreateApp& create) {
    WindowSession session;
    // Installed before glfwInit so that the reason for a failed start is captured for the message.
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) return hvx_core::fail(glfw_failure("the window system could not be started"));
    session.glfw_up = true;

    // Hints affect only windows created after them, so they all come before glfwCreateWindow.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);  // sizes are points: scaled by the monitor
    glfwWindowHint(GLFW_MAXIMIZED, options.maximized ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.class_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.class_name.c_str());

    const WindowSize size = opening_size(options);
    session.window = glfwCreateWindow(int(std::lround(size.width)), int(std::lround(size.height)),
                                      options.title.c_str(), nullptr, nullptr);
    if (!session.window) return hvx_core::fail(glfw_failure("the window could not be opened"));
    GLFWwindow* window = session.window;
    WindowEvents events;
    // Must come before install_callbacks, whose handlers dereference this pointer.
    glfwSetWindowUserPointer(window, &events);

    // The limits are given to GLFW scaled up from points: a minimum of 400 at a scale of 1.5
    // becomes 600. They are computed once, from the scale at opening.
    const float scale = content_scale(window);
    glfwSetWindowSizeLimits(window, int(std::lround(options.min_inner_width * scale)),
                            int(std::lround(options.min_inner_height * scale)), GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (!options.icon.rgba.empty()) {
        // GLFWimage has a non-const pixel pointer, hence the cast; GLFW only reads the pixels and
        // copies them before the call returns.
        GLFWimage image{options.icon.width, options.icon.height,
                        const_cast<unsigned char*>(options.icon.rgba.data())};
        glfwSetWindowIcon(window, 1, &image);
    }
    // The swap interval and the OpenGL calls that follow act on the current context, so this
    // precedes them.
    glfwMakeContextCurrent(window);
    // Each buffer swap waits for a screen refresh, which limits how fast frames follow one
    // another.
    glfwSwapInterval(1);
    install_callbacks(window);

    IMGUI_CHECKVERSION();
    session.imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the application keeps its own settings; nothing is persisted by ImGui
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // The true argument lets the back end install its own callbacks, which chain to the ones
    // installed above.
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true))
        return hvx_core::fail("the window's input could not be connected");
    session.glfw_backend_up = true;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return hvx_core::fail("the OpenGL renderer could not be started (OpenGL 3.3 is needed)");
    session.gl_backend_up = true;
    // The atlas goes up at one byte a pixel (FontTexture), so the back end must not make its RGBA one.
    if (!create_renderer_objects_without_font_texture())
        return hvx_core::fail("the OpenGL renderer's shaders could not be made");
    // Created only once the OpenGL context is current and the renderer is up.
    session.textures = std::make_unique<GlTextures>();
    session.font_texture = std::make_unique<FontTexture>();

    // glfwPostEmptyEvent may be called from any thread, as the scheduler demands of its wake
    // function.
    RepaintScheduler scheduler([] { glfwPostEmptyEvent(); });
    Context ctx(scheduler, session.imgui, *session.textures);
    ViewportInfo viewport = read_viewport(window);
    ctx.set_viewport(viewport);  // the application is created with the window's facts at hand
    std::unique_ptr<App> app = create(ctx);

    // Prepares ImGui's input for one pass. The values set here replace those the back end has just
    // written, so they must come after its NewFrame calls.
    auto new_platform_frame = [&] {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        // ImGui works in points: the back end reports window coordinates, which on X11 are pixels.
        int win_w = 0, win_h = 0;
        glfwGetWindowSize(window, &win_w, &win_h);
        io.DisplaySize = ImVec2(viewport.inner_width, viewport.inner_height);
        io.DisplayFramebufferScale = ImVec2(viewport.pixels_per_point, viewport.pixels_per_point);
        // ImGui marks an absent pointer with -FLT_MAX, which must not be scaled into an
        // ordinary-looking position. For a window 1920 wide showing 1280 points, a pointer at 300
        // moves to 200.
        if (win_w > 0 && io.MousePos.x > -FLT_MAX / 2) {
            const float to_points = viewport.inner_width / float(win_w);
            io.MousePos = ImVec2(io.MousePos.x * to_points, io.MousePos.y * to_points);
        }
    };
    bool closing_decided = false;  // the application closed the window itself
    // Draws one complete frame: read the viewport, bring the fonts up to date, hand over the keys,
    // run the application's passes, render and swap. It captures locals by reference, so it is
    // usable only while run_window is running.
    auto draw_frame = [&] {
        const auto started = std::chrono::steady_clock::now();
        // Read afresh for each frame, so a resize or a move to a monitor with another scale takes
        // effect at once. new_platform_frame sees the same variable.
        viewport = read_viewport(window);
        if (events.scale_changed) HVX_INFO(runner_log_target, "the window's content scale changed",
                                           {"pixels_per_point", double(viewport.pixels_per_point)});
        events.scale_changed = false;
        const auto upload_font_texture = [&] { session.font_texture->upload(*io.Fonts, ctx.fonts().texture_gamma()); };
        // A changed atlas has to reach OpenGL before the passes draw with it; the same upload is
        // also handed to run_frame_passes.
        if (ctx.prepare_frame(viewport)) upload_font_texture();
        ctx.keys().set(std::move(events.keys));
        // A moved-from vector has an unspecified content, so it is emptied explicitly before the
        // callbacks add to it again.
        events.keys.clear();
        run_frame_passes(ctx, viewport, new_platform_frame, [&](Context& c) { app->update(c); }, upload_font_texture);

        // The OpenGL viewport is in pixels, so the framebuffer size is used here, not the size in
        // points.
        int fb_w = 0, fb_h = 0;
        glfwGetFramebufferSize(window, &fb_w, &fb_h);
        glViewport(0, 0, fb_w, fb_h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        app->painted(ctx);
        // Measured before the swap, so the wait for the screen refresh is not counted as drawing
        // time.
        ctx.set_predicted_frame_time(std::chrono::steady_clock::now() - started);
        glfwSwapBuffers(window);
        // Taken after the swap, so the frame in which the application asked to close is still
        // shown. Setting closing_decided first means the next check does not ask may_close about
        // the application's own decision.
        if (ctx.take_close_request()) {
            closing_decided = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
    };
    GlfwEvents source(window, events, [&] { return closing_decided || app->may_close(ctx); });
    run_frame_loop(source, scheduler, draw_frame);

    // Runs while the context, the window and the scheduler's handle all still work.
    app->on_exit(ctx);
    // Engine and worker threads may still hold the handle: make it harmless before the window goes.
    scheduler.handle().disable();
    // Destroyed explicitly while the context and the OpenGL textures exist, and after the handle
    // is disabled, so nothing its teardown triggers can wake the runner.
    app.reset();
    return hvx_core::ok();
}

}  // namespace tessel_ui
