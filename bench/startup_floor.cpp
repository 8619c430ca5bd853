// The floor under the program's start-up: a window opened the way the toolkit's runner opens one
// (GLFW, OpenGL 3.3 core, the same size), with nothing of the program in it. "bare" clears the
// window and shows it; "imgui" also starts Dear ImGui with its OpenGL 3 renderer and draws one line
// of its built-in font, as any ImGui window must. Both write "ready" to $HALVEX_READY_FILE after the
// first frame is drawn and wait until the window is closed, so bench/startup_idle.sh times and
// measures them exactly as it does the program.
#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void write_ready() {
    const char* path = std::getenv("HALVEX_READY_FILE");
    if (!path || !*path) return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fputs("ready", f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_imgui = argc > 1 && std::strcmp(argv[1], "imgui") == 0;
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(1440, 900, "startup floor", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    if (with_imgui) {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplGlfw_InitForOpenGL(window, true);
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    bool ready = false;
    while (!glfwWindowShouldClose(window)) {
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.12f, 0.12f, 0.13f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (with_imgui) {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("floor", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::TextUnformatted("The quick brown fox jumps over the lazy dog");
            ImGui::End();
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        }
        // Where the program writes its own: after the first frame's draw calls, before the swap.
        if (!ready) {
            write_ready();
            ready = true;
        }
        glfwSwapBuffers(window);
        glfwWaitEvents();
    }
    if (with_imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
