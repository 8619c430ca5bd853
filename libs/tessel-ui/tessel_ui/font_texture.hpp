// The font atlas in OpenGL at one byte a pixel. ImGui's OpenGL back end uploads the atlas as RGBA
// (white, the coverage as alpha): four bytes a pixel, and an RGBA copy of the atlas to upload from.
// Here the atlas's own alpha pixels go up as a one-channel texture whose swizzle reads it as
// (1, 1, 1, coverage), so the back end's shader samples what it sampled from its RGBA texture. The
// coverage goes up through the fonts' gamma: the atlas itself holds it as rasterised.
#pragma once

struct ImFontAtlas;

namespace tessel_ui {

// Creates the OpenGL back end's shaders and buffers (it would on the first frame) without the font
// texture it makes with them: while they are made, the back end is shown a one-pixel stand-in atlas,
// and the texture it makes of that is deleted at once. Afterwards the back end neither makes nor
// deletes a font texture; the real atlas is left alone. Needs ImGui_ImplOpenGL3_Init first.
bool create_renderer_objects_without_font_texture();

// Owns the atlas's texture; the GL context must be current when it uploads and when it goes.
class FontTexture {
public:
    FontTexture() = default;
    ~FontTexture();
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;

    // Uploads the atlas's alpha pixels (building the atlas if it was not), each coverage c as
    // 255 * (c / 255)^coverage_gamma, deletes the texture it replaces and names the new one the
    // atlas's texture. Makes no RGBA copy; the atlas's pixels stay as they are.
    void upload(ImFontAtlas& atlas, float coverage_gamma = 1);

    unsigned name() const { return name_; }

private:
    unsigned name_ = 0;
};

}  // namespace tessel_ui
