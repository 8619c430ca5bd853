#include <tessel_ui/font_texture.hpp>

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cstdint>

namespace tessel_ui {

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
    if (name_) glDeleteTextures(1, &name_);
}

void FontTexture::upload(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of one byte a pixel
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previous_alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous_texture));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(name_)));
}

}  // namespace tessel_ui
