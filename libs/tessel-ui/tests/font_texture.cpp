// The font atlas as the window runner hands it to ImGui's OpenGL back end, drawn by the real
// renderer (under Xvfb with Mesa): the one-byte texture draws text pixel for pixel as the back end's
// own RGBA texture does (scaled up and down, at positions off the pixel grid, from an atlas whose
// rows are an odd number of bytes); the back end then neither makes a font texture on its first
// frame nor deletes or clears ours when it shuts down; no RGBA copy of the atlas is made; a texture
// that is replaced, or whose owner goes, is deleted; the coverage goes up through the gamma it is
// given, and the atlas's pixels stay as rasterised.
// Exits non-zero with a line on stderr for every check that fails.
//   tessel_ui_font_texture <TrueType font>
#include <tessel_ui/font_texture.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int window_width = 360, window_height = 160;
constexpr const char* sample = "Holding registers 40001, Wq&g";

bool failed = false;

void expect(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "font texture: %s\n", what.c_str());
    failed = true;
}

GLuint atlas_texture() { return GLuint(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID)); }

// One frame of text in four sizes, read back from the framebuffer.
std::vector<unsigned char> draw_text(GLFWwindow* window) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    io.DisplaySize = ImVec2(float(fb_w), float(fb_h));
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    ImFont* font = io.Fonts->Fonts[0];
    draw->AddText(font, 11.3f, ImVec2(4.25f, 3.5f), IM_COL32(255, 255, 255, 255), sample);
    draw->AddText(font, 20.0f, ImVec2(6.0f, 22.0f), IM_COL32(30, 30, 30, 255), sample);
    draw->AddText(font, 37.7f, ImVec2(2.6f, 50.4f), IM_COL32(255, 190, 60, 220), sample);
    draw->AddText(font, 52.3f, ImVec2(3.3f, 92.2f), IM_COL32(255, 255, 255, 255), sample);  // above the built size
    ImGui::Render();
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(0.4f, 0.45f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    std::vector<unsigned char> rgba(std::size_t(fb_w) * std::size_t(fb_h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fb_w, fb_h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glfwSwapBuffers(window);
    return rgba;
}

// Pixels that are neither the background nor a text colour: the anti-aliased edges.
int blended_pixels(const std::vector<unsigned char>& rgba) {
    const unsigned char background[3] = {102, 115, 128};
    int count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned char* px = &rgba[i];
        const bool plain = (px[0] == background[0] && px[1] == background[1] && px[2] == background[2]) ||
                           (px[0] == 255 && px[1] == 255 && px[2] == 255) || (px[0] == 30 && px[1] == 30 && px[2] == 30);
        if (!plain) ++count;
    }
    return count;
}

void compare(const std::vector<unsigned char>& one_byte, const std::vector<unsigned char>& rgba) {
    expect(one_byte.size() == rgba.size(), "the two frames differ in size");
    if (one_byte.size() != rgba.size()) return;
    std::size_t off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        if (one_byte[i] != rgba[i]) {
            ++off;
            worst = std::max(worst, std::abs(int(one_byte[i]) - int(rgba[i])));
        }
    expect(off == 0, std::to_string(off) + " channel values differ from the frame drawn from the RGBA texture (by up to " +
                         std::to_string(worst) + ")");
    expect(blended_pixels(rgba) > 500, "the text was not drawn anti-aliased: " + std::to_string(blended_pixels(rgba)) +
                                           " blended pixels");
}

GLint internal_format(GLuint texture) {
    GLint previous = 0, format = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return format;
}

// The one-byte texture's pixels, read back.
std::vector<unsigned char> texture_pixels(GLuint texture, int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height));
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return pixels;
}

// Each gamma's texture holds 255 * (c / 255)^gamma for the atlas's coverage c, and no upload
// changes the atlas's own pixels.
void check_gamma_uploads(tessel_ui::FontTexture& texture, ImFontAtlas& atlas) {
    const std::size_t size = std::size_t(atlas.TexWidth) * std::size_t(atlas.TexHeight);
    const std::vector<unsigned char> coverage(atlas.TexPixelsAlpha8, atlas.TexPixelsAlpha8 + size);
    expect(std::count_if(coverage.begin(), coverage.end(), [](unsigned char c) { return c > 0 && c < 255; }) > 500,
           "the atlas has too few partly covered pixels for a gamma to show");
    for (float gamma : {1.15f, 1.2f, 0.8f, 1.0f}) {
        texture.upload(atlas, gamma);
        const std::vector<unsigned char> uploaded = texture_pixels(texture.name(), atlas.TexWidth, atlas.TexHeight);
        std::size_t off = 0;
        for (std::size_t i = 0; i < size; ++i)
            if (long(uploaded[i]) != std::lround(255.0 * std::pow(coverage[i] / 255.0, double(gamma)))) ++off;
        expect(off == 0, std::to_string(off) + " texture pixels are not the coverage through the gamma " +
                             std::to_string(gamma));
        expect(std::equal(coverage.begin(), coverage.end(), atlas.TexPixelsAlpha8),
               "uploading at the gamma " + std::to_string(gamma) + " changed the atlas's pixels");
    }
}

void run(GLFWwindow* window, const char* font_path) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.Fonts->TexDesiredWidth = 509;  // rows of an odd number of bytes
    expect(io.Fonts->AddFontFromFileTTF(font_path, 40.0f) != nullptr, std::string("no font in ") + font_path);
    if (failed) return;

    // The frame as the back end draws it from its own RGBA texture, made on its first frame.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        expect(false, "the OpenGL back end did not start");
        return;
    }
    const std::vector<unsigned char> rgba = draw_text(window);
    expect(io.Fonts->TexWidth == 509, "the atlas is " + std::to_string(io.Fonts->TexWidth) + " pixels wide, not 509");
    ImGui_ImplOpenGL3_Shutdown();
    IM_FREE(io.Fonts->TexPixelsRGBA32);
    io.Fonts->TexPixelsRGBA32 = nullptr;

    // The runner's way.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        expect(false, "the OpenGL back end did not start again");
        return;
    }
    {
        tessel_ui::FontTexture texture;
        expect(tessel_ui::create_renderer_objects_without_font_texture(), "the back end's shaders were not made");
        expect(io.Fonts->TexPixelsRGBA32 == nullptr && io.Fonts->TexID == ImTextureID{},
               "making the back end's objects touched the atlas");

        texture.upload(*io.Fonts);
        const GLuint first = texture.name();
        expect(first != 0 && atlas_texture() == first, "the atlas does not name the uploaded texture");
        expect(internal_format(first) == GL_R8, "the texture is not one byte a pixel");
        compare(draw_text(window), rgba);
        expect(atlas_texture() == first, "the back end's first frame replaced the atlas's texture");
        expect(io.Fonts->TexPixelsRGBA32 == nullptr, "an RGBA copy of the atlas was made");

        texture.upload(*io.Fonts);  // as after a rebuild
        // OpenGL may give the freed name out again, but never a name still in use.
        expect(texture.name() == first || glIsTexture(first) == GL_FALSE, "the replaced texture was not deleted");
        expect(texture.name() != 0 && atlas_texture() == texture.name(), "the atlas does not name the new texture");
        compare(draw_text(window), rgba);

        check_gamma_uploads(texture, *io.Fonts);
        compare(draw_text(window), rgba);

        const GLuint ours = texture.name();
        ImGui_ImplOpenGL3_Shutdown();
        expect(glIsTexture(ours) == GL_TRUE, "the back end deleted the atlas's texture when it shut down");
        expect(atlas_texture() == ours, "the back end cleared the atlas's texture when it shut down");
    }
    expect(glIsTexture(atlas_texture()) == GL_FALSE, "the texture outlived its owner");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessel_ui_font_texture <TrueType font>\n");
        return 2;
    }
    if (!glfwInit()) {
        std::fprintf(stderr, "font texture: no window system\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(window_width, window_height, "tessel-ui font texture", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "font texture: no OpenGL 3.3 window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    ImGuiContext* imgui = ImGui::CreateContext();
    run(window, argv[1]);
    ImGui::DestroyContext(imgui);
    glfwDestroyWindow(window);
    glfwTerminate();
    if (failed) return 1;
    std::printf("font texture: one byte a pixel, drawn as the RGBA texture draws\n");
    return 0;
}
