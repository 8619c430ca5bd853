// The drawing surface of a region: an ImDrawList with a clip rectangle and an opacity that applies
// to every colour painted through it. Colours come in premultiplied and are converted to ImGui's
// straight alpha here, and only here.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/text.hpp>

#include <imgui.h>

#include <span>
#include <string_view>

namespace tessel_ui {

class Context;
class Fonts;

// Corner radii in points.
struct Rounding {
    float nw = 0, ne = 0, sw = 0, se = 0;
    constexpr Rounding() = default;
    constexpr Rounding(float all) : nw(all), ne(all), sw(all), se(all) {}  // NOLINT: a radius is a rounding
    constexpr Rounding(float nw_, float ne_, float sw_, float se_) : nw(nw_), ne(ne_), sw(sw_), se(se_) {}
    constexpr bool uniform() const { return nw == ne && ne == sw && sw == se; }
    friend constexpr bool operator==(const Rounding&, const Rounding&) = default;
};

class Painter {
public:
    Painter(ImDrawList* list, Context& ctx, Rect clip, float opacity = 1);

    ImDrawList* draw_list() const { return list_; }
    Context& ctx() const { return *ctx_; }
    Fonts& fonts() const;
    const Rect& clip_rect() const { return clip_; }
    float opacity() const { return opacity_; }

    // A painter for part of this one: clipped further, or fainter (opacities multiply).
    Painter with_clip(const Rect& clip) const;
    Painter with_opacity(float opacity) const;
    // A painter that draws rectangles exactly where they are given, not snapped: for shapes whose
    // vertices are kept and moved by fractions of a pixel, which must match a fresh drawing.
    Painter with_exact_placement() const;

    // The colour as ImGui draws it from this painter (opacity applied, straight alpha).
    ImU32 imgui_colour(Colour colour) const;

    // A coordinate moved onto the middle of a physical pixel, so 1-pixel lines stay sharp.
    float round_to_pixel_centre(float v) const;
    // The rectangle with each edge moved to the nearest boundary between physical pixels, so its
    // fill and border cover whole rows and columns; an extent under a pixel is kept as it is.
    Rect snap_to_pixels(const Rect& rect) const;

    // Filled and stroked rectangles are snapped to the pixel grid first (snap_to_pixels), unless
    // the painter is one of exact placement.
    void rect_filled(const Rect& rect, Rounding rounding, Colour fill) const;
    // A border drawn inside the rectangle.
    void rect_stroke(const Rect& rect, Rounding rounding, Stroke stroke) const;
    void rect(const Rect& rect, Rounding rounding, Colour fill, Stroke stroke) const;
    void circle_filled(ImVec2 centre, float radius, Colour fill) const;
    void circle_stroke(ImVec2 centre, float radius, Stroke stroke) const;
    void line_segment(ImVec2 a, ImVec2 b, Stroke stroke) const;
    // Horizontal and vertical lines centred on a pixel row or column.
    void hline(float x0, float x1, float y, Stroke stroke) const;
    void vline(float x, float y0, float y1, Stroke stroke) const;
    void polyline(std::span<const ImVec2> points, Stroke stroke) const;
    void convex_polygon(std::span<const ImVec2> points, Colour fill, Stroke stroke) const;
    void dashed_line(ImVec2 a, ImVec2 b, Stroke stroke, float dash, float gap) const;

    // A soft shadow of a rounded rectangle: moved by the offset, grown by the spread, its edge
    // fading out over the blur width (centred on the edge).
    void shadow(const Rect& rect, Rounding rounding, const Shadow& shadow) const;

    // Laid-out text with its top-left corner at `pos`. Sections without a colour take `fallback`.
    void galley(ImVec2 pos, const Galley& galley, Colour fallback) const;
    // The same, every section in `colour`.
    void galley_in(ImVec2 pos, const Galley& galley, Colour colour) const;
    // One line of text; returns its rectangle.
    Rect text(ImVec2 pos, FontId font, Colour colour, std::string_view text) const;
    // One glyph centred on `centre` by its own bounds (not its baseline), in "icons" at `size`.
    void glyph(ImVec2 centre, float size, std::string_view glyph, Colour colour) const;
    void glyph(ImVec2 centre, FontId font, std::string_view glyph, Colour colour) const;

    // A texture whose pixels are straight (not premultiplied) RGBA.
    void image(ImTextureID texture, const Rect& rect, const Rect& uv, Colour tint) const;
    // A texture whose pixels are premultiplied: drawn with premultiplied blending, so translucent
    // and filtered edges come out as the premultiplied colours say.
    void image_premultiplied(ImTextureID texture, const Rect& rect, const Rect& uv, Colour tint) const;

private:
    class ClipScope;
    void paint_galley(ImVec2 pos, const Galley& galley, const Colour* fallback, const Colour* forced) const;

    ImDrawList* list_;
    Context* ctx_;
    Rect placed(const Rect& rect) const { return snap_ ? snap_to_pixels(rect) : rect; }

    Rect clip_;
    float opacity_;
    bool snap_ = true;
};

}  // namespace tessel_ui
