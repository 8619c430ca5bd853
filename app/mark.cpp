/*
 * Computes a small picture in memory, converts it to premultiplied colour and paints it as a
 * texture. `paint_mark` looks for the texture id in the context's memory; only a miss runs
 * `mark_pixels`, `premultiply_pixels` and `load_texture` in that order. The straight-alpha pixels
 * are shared by the whole process, while the id is kept per context.
 */
#include "mark.hpp"

#include <tessel_ui/context.hpp>
#include <tessel_ui/memory.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace halvex {
namespace {

// The mark: a rounded square in the accent blue holding a white hexagon whose left half is filled
// and whose right half is an outline.
std::array<std::uint8_t, mark_side * mark_side * 4> draw_mark() {
    constexpr float side = mark_side;
    constexpr float corner = 28;
    constexpr float hex_radius = 40;         // centre to vertex (flat top and bottom)
    constexpr float ring = 10;               // outline width, measured across the flat sides
    constexpr float root3 = 1.7320508f;
    // The flat sides lie radius * root3 / 2 from the centre, so a 10 wide ring needs a radius
    // smaller by 10 / 0.866 = 11.55. That gives 28.45, with inner sides at 24.64 against 34.64
    // outside.
    constexpr float inner_radius = hex_radius - ring / (root3 / 2);
    auto in_square = [&](float x, float y) {
        // Clamping to 28..100 finds the nearest point of the inner square. Along an edge one
        // difference is 0, so the distance test rounds only the corners.
        const float cx = std::clamp(x, corner, side - corner);
        const float cy = std::clamp(y, corner, side - corner);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= corner * corner;
    };
    auto in_hexagon = [&](float x, float y, float r) {
        const float dx = std::abs(x - side / 2), dy = std::abs(y - side / 2);
        // The first test bounds the flat sides, the second the slanted ones: dx may reach r at dy
        // = 0 but only r / 2 at the flat sides.
        return dy <= r * root3 / 2 && root3 * dx + dy <= root3 * r;
    };
    std::array<std::uint8_t, mark_side * mark_side * 4> px{};
    constexpr int samples = 4;
    for (int py = 0; py < mark_side; ++py)
        for (int px_x = 0; px_x < mark_side; ++px_x) {
            float square = 0, white = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const float x = float(px_x) + (float(sx) + 0.5f) / samples;
                    const float y = float(py) + (float(sy) + 0.5f) / samples;
                    if (!in_square(x, y)) continue;
                    square += 1;
                    const bool outer = in_hexagon(x, y, hex_radius);
                    const bool hole = in_hexagon(x, y, inner_radius) && x >= side / 2;
                    if (outer && !hole) white += 1;
                }
            // White is a share of the covered samples, so coverage affects alpha alone. The test
            // avoids 0 / 0 outside the square.
            const float t = square > 0 ? white / square : 0;
            std::uint8_t* p = &px[std::size_t(py * mark_side + px_x) * 4];
            p[0] = std::uint8_t(std::lround(0x35 + (255 - 0x35) * t));
            p[1] = std::uint8_t(std::lround(0x74 + (255 - 0x74) * t));
            p[2] = std::uint8_t(std::lround(0xf0 + (255 - 0xf0) * t));
            // Half coverage, 8 of 16 samples, gives 127.5, which `lround` takes to 128.
            p[3] = std::uint8_t(std::lround(255 * square / (samples * samples)));
        }
    return px;
}

// The texture's handle in the context's widget memory.
struct MarkTexture {
    ImTextureID id{};
};

}  // namespace

std::span<const std::uint8_t> mark_pixels() {
    static const auto pixels = draw_mark();
    return pixels;
}

std::vector<std::uint8_t> premultiply_pixels(std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> out(rgba.size());
    // Only whole pixels are converted: of 10 bytes the last 2 stay zero in the output.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const tessel_ui::Colour c = tessel_ui::Colour::from_unmultiplied(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
        out[i] = c.r;
        out[i + 1] = c.g;
        out[i + 2] = c.b;
        out[i + 3] = c.a;
    }
    return out;
}

void paint_mark(const tessel_ui::Painter& painter, const tessel_ui::Rect& rect) {
    tessel_ui::Context& ctx = painter.ctx();
    const tessel_ui::Id key = tessel_ui::Id::global("halvex-mark");
    const MarkTexture* texture = ctx.memory().get<MarkTexture>(key);
    if (!texture) {
        const std::vector<std::uint8_t> premultiplied = premultiply_pixels(mark_pixels());
        const tessel_ui::TextureOptions options{.linear = true, .clamp = true, .mipmaps = false};
        ctx.memory().put(key, MarkTexture{ctx.load_texture("halvex-mark", mark_side, mark_side, premultiplied, options)});
        texture = ctx.memory().get<MarkTexture>(key);
    }
    painter.image_premultiplied(texture->id, rect, tessel_ui::Rect({0, 0}, {1, 1}), tessel_ui::Colour::rgb(0xffffff));
}

}  // namespace halvex
