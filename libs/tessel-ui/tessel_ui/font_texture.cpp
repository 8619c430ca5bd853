/*
 * Takes a font atlas's coverage bytes through an optional gamma table into a one-channel OpenGL
 * texture, then gives the atlas that texture's name. A separate step has the back end make its
 * shaders and buffers against a throwaway atlas. The upload puts back the texture binding and the
 * unpack alignment it found, the separate step the atlas pointer in ImGui's IO.
 */
#include <tessel_ui/font_texture.hpp>

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel_ui {
namespace {

// The atlas's pixels as they go up: the coverage through the gamma, in a buffer that lives for the
// upload only (the pixels themselves when the gamma changes nothing).
class GammaPixels {
public:
    GammaPixels(const unsigned char* coverage, std::size_t count, float gamma) : pixels_(coverage) {
        if (gamma == 1) return;
        std::array<std::uint8_t, 256> alpha{};
        // With gamma 2, coverage 128 becomes 255 * (128 / 255)^2 = 64.25, stored as 64; 0 and 255
        // keep their values for any positive gamma.
        for (int i = 0; i < 256; ++i)
            alpha[std::size_t(i)] = std::uint8_t(std::lround(255.0 * std::pow(double(i) / 255.0, double(gamma))));
        mapped_.resize(count);
        for (std::size_t i = 0; i < count; ++i) mapped_[i] = alpha[coverage[i]];
        pixels_ = mapped_.data();
    }
    const unsigned char* data() const { return pixels_; }

private:
    const unsigned char* pixels_;
    std::vector<unsigned char> mapped_;
};

}  // namespace

bool create_renderer_objects_without_font_texture() {
    ImFontAtlas stand_in;
    stand_in.TexWidth = stand_in.TexHeight = 1;
    stand_in.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(1));  // freed by the atlas
    stand_in.TexPixelsAlpha8[0] = 0;
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* const atlas = io.Fonts;
    io.Fonts = &stand_in;
    const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = atlas;
    return made;
}

FontTexture::~FontTexture() {
    // Zero means no texture is held, and then no GL call is made.
    if (name_) glDeleteTextures(1, &name_);
}

void FontTexture::upload(ImFontAtlas& atlas, float coverage_gamma) {
    unsigned char* coverage = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
    const GammaPixels pixels(coverage, std::size_t(width) * std::size_t(height), coverage_gamma);
    if (name_) {
        glDeleteTextures(1, &name_);
        name_ = 0;
    }
    GLint previous_texture = 0, previous_alignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_alignment);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // The filtering the back end gives its own font texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint white_with_coverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_coverage);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // At the default alignment of 4, a 510-pixel row would be read as 512 bytes and the glyphs
    // would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of one byte a pixel
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previous_alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous_texture));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(name_)));
}

}  // namespace tessel_ui
