#include <tessel_ui/runner.hpp>

#include <hvx_core/log.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cmath>
#include <string>

namespace tessel_ui {
namespace {

constexpr const char* log_target = "tessel_ui::runner";

// The last error GLFW reported; GLFW calls back on the thread that made the failing call.
std::string last_glfw_error;

void on_glfw_error(int code, const char* description) {
    last_glfw_error = description ? description : "unknown error";
    HVX_WARN(log_target, "window system error", {"code", code}, {"description", last_glfw_error});
}

std::string glfw_failure(const char* what) {
    if (last_glfw_error.empty()) return what;
    return std::string(what) + ": " + last_glfw_error;
}

ViewportInfo read_viewport(GLFWwindow* window) {
    ViewportInfo info;
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    float sx = 1, sy = 1;
    glfwGetWindowContentScale(window, &sx, &sy);
    info.pixels_per_point = sx > 0 ? sx : 1;
    info.inner_width = float(w) / info.pixels_per_point;
    info.inner_height = float(h) / info.pixels_per_point;
    info.maximized = glfwGetWindowAttrib(window, GLFW_MAXIMIZED) == GLFW_TRUE;
    return info;
}

// Owns GLFW, the window and the ImGui context, torn down in reverse order.
struct WindowSession {
    GLFWwindow* window = nullptr;
    bool glfw_up = false;
    bool imgui_up = false;
    bool glfw_backend_up = false;
    bool gl_backend_up = false;

    ~WindowSession() {
        if (gl_backend_up) ImGui_ImplOpenGL3_Shutdown();
        if (glfw_backend_up) ImGui_ImplGlfw_Shutdown();
        if (imgui_up) ImGui::DestroyContext();
        if (window) glfwDestroyWindow(window);
        if (glfw_up) glfwTerminate();
    }
};

}  // namespace

hvx_core::Status run_window(const WindowOptions& options, const CreateApp& create) {
    WindowSession session;
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) return hvx_core::fail(glfw_failure("the window system could not be started"));
    session.glfw_up = true;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);  // sizes are points: scaled by the monitor
    glfwWindowHint(GLFW_MAXIMIZED, options.maximized ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.class_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.class_name.c_str());

    session.window = glfwCreateWindow(int(std::lround(options.inner_width)), int(std::lround(options.inner_height)),
                                      options.title.c_str(), nullptr, nullptr);
    if (!session.window) return hvx_core::fail(glfw_failure("the window could not be opened"));
    GLFWwindow* window = session.window;

    float scale_x = 1, scale_y = 1;
    glfwGetWindowContentScale(window, &scale_x, &scale_y);
    glfwSetWindowSizeLimits(window, int(std::lround(options.min_inner_width * scale_x)),
                            int(std::lround(options.min_inner_height * scale_y)), GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (!options.icon.rgba.empty()) {
        GLFWimage image{options.icon.width, options.icon.height,
                        const_cast<unsigned char*>(options.icon.rgba.data())};
        glfwSetWindowIcon(window, 1, &image);
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    session.imgui_up = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the application keeps its own settings; nothing is persisted by ImGui
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true))
        return hvx_core::fail("the window's input could not be connected");
    session.glfw_backend_up = true;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return hvx_core::fail("the OpenGL renderer could not be started (OpenGL 3.3 is needed)");
    session.gl_backend_up = true;

    RepaintScheduler scheduler([] { glfwPostEmptyEvent(); });
    Context ctx(scheduler);
    ctx.begin_frame(read_viewport(window));
    std::unique_ptr<App> app = create(ctx);

    // Each wake-up draws a few frames: ImGui settles hover and layout over a frame or two.
    constexpr int frames_after_input = 3;
    int settle_frames = frames_after_input;
    while (!glfwWindowShouldClose(window)) {
        auto now = RepaintScheduler::Clock::now();
        auto budget = scheduler.sleep_budget(now);
        if (settle_frames > 0 || (budget && *budget == RepaintScheduler::Clock::duration::zero())) {
            glfwPollEvents();
        } else if (budget) {
            glfwWaitEventsTimeout(std::chrono::duration<double>(*budget).count());
            settle_frames = frames_after_input;
        } else {
            glfwWaitEvents();
            settle_frames = frames_after_input;
        }
        if (glfwWindowShouldClose(window)) break;
        if (settle_frames > 0) --settle_frames;
        scheduler.frame_started(RepaintScheduler::Clock::now());

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        ctx.begin_frame(read_viewport(window));
        app->update(ctx);
        ImGui::Render();

        int fb_w = 0, fb_h = 0;
        glfwGetFramebufferSize(window, &fb_w, &fb_h);
        glViewport(0, 0, fb_w, fb_h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window);
    }

    app->on_exit(ctx);
    // Engine and worker threads may still hold the handle: make it harmless before the window goes.
    scheduler.handle().disable();
    app.reset();
    return hvx_core::ok();
}

}  // namespace tessel_ui
