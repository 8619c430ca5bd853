// Textures the widgets upload (the application mark). The runner loads them into OpenGL; the
// headless harness records them. Each loader frees its textures when it is destroyed.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace tessel_ui {

struct TextureOptions {
    bool linear = true;   // linear filtering for magnification and minification, else nearest
    bool clamp = true;    // clamped at the edges, else repeated
    bool mipmaps = false;
};

class TextureLoader {
public:
    virtual ~TextureLoader() = default;
    // `rgba`: width x height pixels, four bytes each, rows from the top, uploaded as they are. Paint
    // straight-alpha pixels with Painter::image, premultiplied ones with image_premultiplied.
    virtual ImTextureID load(std::string_view name, int width, int height, std::span<const std::uint8_t> rgba,
                             const TextureOptions& options) = 0;
};

}  // namespace tessel_ui
