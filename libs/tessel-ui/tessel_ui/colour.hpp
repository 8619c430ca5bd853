// Colours as the widgets compute with them: four bytes red, green, blue, alpha with the colour
// channels premultiplied by alpha. Dear ImGui blends straight alpha (GL_SRC_ALPHA), so a colour is
// turned into an ImU32 only at the painter, once per primitive.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessel_ui {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied

    // An opaque colour written #rrggbb.
    static constexpr Colour rgb(std::uint32_t rrggbb) {
        return {std::uint8_t(rrggbb >> 16), std::uint8_t(rrggbb >> 8), std::uint8_t(rrggbb), 0xff};
    }
    // A colour written #rrggbbaa whose colour bytes are already premultiplied.
    static constexpr Colour premultiplied(std::uint32_t rrggbbaa) {
        return {std::uint8_t(rrggbbaa >> 24), std::uint8_t(rrggbbaa >> 16), std::uint8_t(rrggbbaa >> 8),
                std::uint8_t(rrggbbaa)};
    }
    // The same bytes written 0xAARRGGBB.
    static constexpr Colour argb(std::uint32_t aarrggbb) {
        return {std::uint8_t(aarrggbb >> 16), std::uint8_t(aarrggbb >> 8), std::uint8_t(aarrggbb),
                std::uint8_t(aarrggbb >> 24)};
    }

    // Premultiplies straight channels: alpha 0 gives all zeros, alpha 255 keeps the channels, else
    // each channel c becomes round(c * a / 255), computed exactly as (u + (u >> 8)) >> 8 with
    // u = c * a + 128.
    static constexpr Colour from_unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        if (a == 0) return {};
        if (a == 255) return {r, g, b, 255};
        auto mul = [a](std::uint8_t c) {
            const std::uint32_t u = std::uint32_t(c) * a + 128;
            return std::uint8_t((u + (u >> 8)) >> 8);
        };
        return {mul(r), mul(g), mul(b), a};
    }

    // All four channels times `f`, rounded and clamped (a fainter tint of the same colour).
    Colour multiply(float f) const {
        auto scale = [f](std::uint8_t c) {
            return std::uint8_t(std::clamp(std::round(float(c) * f), 0.0f, 255.0f));
        };
        return {scale(r), scale(g), scale(b), scale(a)};
    }

    constexpr bool transparent() const { return a == 0 && r == 0 && g == 0 && b == 0; }
    constexpr bool opaque() const { return a == 255; }

    // Straight alpha in ImGui's byte order (IM_COL32: red in the lowest byte).
    std::uint32_t to_imgui() const {
        if (a == 0) return 0;
        auto un = [this](std::uint8_t c) {
            return std::uint32_t(std::min(255u, (std::uint32_t(c) * 255 + a / 2) / a));
        };
        return un(r) | (un(g) << 8) | (un(b) << 16) | (std::uint32_t(a) << 24);
    }

    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour transparent{};

// A line: width in points and colour. A width of 0 or a transparent colour draws nothing.
struct Stroke {
    float width = 0;
    Colour colour;
    constexpr bool visible() const { return width > 0 && !colour.transparent(); }
    friend constexpr bool operator==(const Stroke&, const Stroke&) = default;
};

// A soft shadow under a window or popup, in points.
struct Shadow {
    Colour colour;
    std::int8_t offset_x = 0;
    std::int8_t offset_y = 0;
    std::uint8_t blur = 0;
    std::uint8_t spread = 0;
    friend constexpr bool operator==(const Shadow&, const Shadow&) = default;
};

}  // namespace tessel_ui
