// A painted frame around a popup or panel: fill, border, corner radius, margins and shadow.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>

namespace tessel_ui::chrome {

struct Margin {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
    friend constexpr bool operator==(const Margin&, const Margin&) = default;
};

struct Frame {
    Colour fill;
    Stroke stroke;
    float rounding = 0;
    Margin inner_margin;   // between the border and the content
    Margin outer_margin;   // outside the border
    Shadow shadow;

    // The frame's rectangle for content of `size` at `content_min` (border included).
    Rect outer_rect(ImVec2 content_min, ImVec2 size) const;
    // Where the content starts inside a frame whose rectangle is `rect`.
    ImVec2 content_min(const Rect& rect) const;
    // Shadow, fill and border of a frame occupying `rect`.
    void paint(const Painter& painter, const Rect& rect) const;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// The frame of every tooltip: fill `popup`, 1-point `border`, radius 6, margins 8/8/4/4, the
// theme's shadow colour at offset (0, 6), blur 14.
Frame tooltip_frame(const theme::Colours& colours);
// The frame of menus: fill `popup`, 1-point `border`, radius 8, margin 4, the theme's shadow
// colour at offset (0, 12), blur 48.
Frame menu_frame(const theme::Colours& colours);

}  // namespace tessel_ui::chrome
