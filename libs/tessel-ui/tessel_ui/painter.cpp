#include <tessel_ui/painter.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/render_state.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace tessel_ui {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Points per corner arc of a rounded outline; shadows need the same count on every ring.
constexpr int arc_points = 8;

Rounding clamp_rounding(const Rect& r, Rounding rounding) {
    const float limit = std::max(0.0f, std::min(r.width(), r.height()) / 2);
    auto c = [limit](float v) { return std::clamp(v, 0.0f, limit); };
    return {c(rounding.nw), c(rounding.ne), c(rounding.sw), c(rounding.se)};
}

// The outline of a rounded rectangle, clockwise from the top-left arc, arc_points per corner.
// Shadows join rings of outlines point by point, so they keep every point; a fill or a stroke wants
// each point once (`SquareCorners::single`): a square corner repeated eight times, or two arcs that
// meet, leave edges of zero length, and ImGui's anti-aliased fringe has no direction there, so the
// fill comes out with a half-strength edge along the sides that touch them.
enum class SquareCorners { repeated, single };
void outline(const Rect& r, Rounding rr, std::vector<ImVec2>& out, SquareCorners corners_as = SquareCorners::repeated) {
    out.clear();
    struct Corner {
        ImVec2 centre;
        float radius;
        float from;
    };
    const Corner corners[4] = {
        {{r.min.x + rr.nw, r.min.y + rr.nw}, rr.nw, pi},
        {{r.max.x - rr.ne, r.min.y + rr.ne}, rr.ne, 1.5f * pi},
        {{r.max.x - rr.se, r.max.y - rr.se}, rr.se, 0},
        {{r.min.x + rr.sw, r.max.y - rr.sw}, rr.sw, 0.5f * pi},
    };
    for (const Corner& c : corners)
        for (int i = 0; i < arc_points; ++i) {
            const float a = c.from + 0.5f * pi * float(i) / float(arc_points - 1);
            out.push_back({c.centre.x + std::cos(a) * c.radius, c.centre.y + std::sin(a) * c.radius});
        }
    if (corners_as == SquareCorners::repeated) return;
    constexpr float same = 1e-3f;
    auto apart = [](ImVec2 a, ImVec2 b) { return std::abs(a.x - b.x) > same || std::abs(a.y - b.y) > same; };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (kept == 0 || apart(out[i], out[kept - 1])) out[kept++] = out[i];
    while (kept > 1 && !apart(out[kept - 1], out[0])) --kept;
    out.resize(kept);
}

ImDrawFlags uniform_flags() { return ImDrawFlags_RoundCornersAll; }

}  // namespace

// Narrows the draw list's clip rectangle to the painter's for the primitives of one call.
class Painter::ClipScope {
public:
    explicit ClipScope(const Painter& p) : list_(p.list_) {
        const ImVec4& current = list_->_ClipRectStack.empty() ? list_->_Data->ClipRectFullscreen
                                                              : list_->_ClipRectStack.back();
        pushed_ = current.x != p.clip_.min.x || current.y != p.clip_.min.y || current.z != p.clip_.max.x ||
                  current.w != p.clip_.max.y;
        if (pushed_) list_->PushClipRect(p.clip_.min, p.clip_.max, false);
    }
    ~ClipScope() {
        if (pushed_) list_->PopClipRect();
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    ImDrawList* list_;
    bool pushed_ = false;
};

Painter::Painter(ImDrawList* list, Context& ctx, Rect clip, float opacity)
    : list_(list), ctx_(&ctx), clip_(clip), opacity_(std::clamp(opacity, 0.0f, 1.0f)) {}

Fonts& Painter::fonts() const { return ctx_->fonts(); }

Painter Painter::with_clip(const Rect& clip) const {
    Painter p = *this;
    p.clip_ = clip_.intersect(clip);
    if (p.clip_.empty()) p.clip_.max = p.clip_.min;
    return p;
}

Painter Painter::with_opacity(float opacity) const {
    Painter p = *this;
    p.opacity_ = std::clamp(opacity_ * opacity, 0.0f, 1.0f);
    return p;
}

Painter Painter::with_exact_placement() const {
    Painter p = *this;
    p.snap_ = false;
    return p;
}

ImU32 Painter::imgui_colour(Colour colour) const {
    return (opacity_ >= 1 ? colour : colour.multiply(opacity_)).to_imgui();
}

float Painter::round_to_pixel_centre(float v) const {
    const float p = fonts().pixels_per_point();
    return (std::round(v * p - 0.5f) + 0.5f) / p;
}

Rect Painter::snap_to_pixels(const Rect& rect) const {
    const float p = fonts().pixels_per_point();
    const auto snap = [p](float lo, float hi) {
        const float a = std::round(lo * p) / p, b = std::round(hi * p) / p;
        // A hairline thinner than a pixel would vanish or double: it keeps its own place.
        return b > a || !(hi > lo) ? std::pair{a, b} : std::pair{lo, hi};
    };
    const auto [x0, x1] = snap(rect.min.x, rect.max.x);
    const auto [y0, y1] = snap(rect.min.y, rect.max.y);
    return Rect({x0, y0}, {x1, y1});
}

void Painter::rect_filled(const Rect& unsnapped, Rounding rounding, Colour fill) const {
    const ImU32 col = imgui_colour(fill);
    if (!(col >> 24) || unsnapped.empty()) return;
    const Rect rect = placed(unsnapped);
    ClipScope clip(*this);
    const Rounding rr = clamp_rounding(rect, rounding);
    if (rr.uniform()) {
        list_->AddRectFilled(rect.min, rect.max, col, rr.nw, rr.nw > 0 ? uniform_flags() : ImDrawFlags_RoundCornersNone);
        return;
    }
    std::vector<ImVec2> points;
    outline(rect, rr, points, SquareCorners::single);
    list_->AddConvexPolyFilled(points.data(), int(points.size()), col);
}

void Painter::rect_stroke(const Rect& rect, Rounding rounding, Stroke stroke) const {
    const ImU32 col = imgui_colour(stroke.colour);
    if (!(col >> 24) || !(stroke.width > 0)) return;
    ClipScope clip(*this);
    const float half = stroke.width / 2;
    // On whole pixels, a band a whole number of pixels wide covers its rows and columns fully
    // instead of spreading half its strength over one more row either side.
    const Rect inner = placed(rect).shrink(half);
    const Rounding rr = clamp_rounding(inner, {std::max(0.0f, rounding.nw - half), std::max(0.0f, rounding.ne - half),
                                               std::max(0.0f, rounding.sw - half), std::max(0.0f, rounding.se - half)});
    // The path runs through the middle of the band, so the stroke covers exactly the band; AddRect
    // would move the path another half point inwards and smear a 1-pixel border over two rows.
    if (rr.uniform()) {
        list_->PathRect(inner.min, inner.max, rr.nw, rr.nw > 0 ? uniform_flags() : ImDrawFlags_RoundCornersNone);
        list_->PathStroke(col, ImDrawFlags_Closed, stroke.width);
        return;
    }
    std::vector<ImVec2> points;
    outline(inner, rr, points, SquareCorners::single);
    list_->AddPolyline(points.data(), int(points.size()), col, ImDrawFlags_Closed, stroke.width);
}

void Painter::rect(const Rect& rect, Rounding rounding, Colour fill, Stroke stroke) const {
    rect_filled(rect, rounding, fill);
    rect_stroke(rect, rounding, stroke);
}

void Painter::circle_filled(ImVec2 centre, float radius, Colour fill) const {
    const ImU32 col = imgui_colour(fill);
    if (!(col >> 24) || !(radius > 0)) return;
    ClipScope clip(*this);
    list_->AddCircleFilled(centre, radius, col, 0);
}

void Painter::circle_stroke(ImVec2 centre, float radius, Stroke stroke) const {
    const ImU32 col = imgui_colour(stroke.colour);
    if (!(col >> 24) || !(radius > 0) || !(stroke.width > 0)) return;
    ClipScope clip(*this);
    list_->AddCircle(centre, radius, col, 0, stroke.width);
}

void Painter::line_segment(ImVec2 a, ImVec2 b, Stroke stroke) const {
    const ImU32 col = imgui_colour(stroke.colour);
    if (!(col >> 24) || !(stroke.width > 0)) return;
    ClipScope clip(*this);
    // Straight through the points given: AddLine would add half a point to both ends, which takes
    // a line already on a pixel's centre to the edge between two pixels.
    list_->PathLineTo(a);
    list_->PathLineTo(b);
    list_->PathStroke(col, ImDrawFlags_None, stroke.width);
}

void Painter::hline(float x0, float x1, float y, Stroke stroke) const {
    const float yy = round_to_pixel_centre(y);
    line_segment({x0, yy}, {x1, yy}, stroke);
}

void Painter::vline(float x, float y0, float y1, Stroke stroke) const {
    const float xx = round_to_pixel_centre(x);
    line_segment({xx, y0}, {xx, y1}, stroke);
}

void Painter::polyline(std::span<const ImVec2> points, Stroke stroke) const {
    const ImU32 col = imgui_colour(stroke.colour);
    if (!(col >> 24) || points.size() < 2 || !(stroke.width > 0)) return;
    ClipScope clip(*this);
    list_->AddPolyline(points.data(), int(points.size()), col, ImDrawFlags_None, stroke.width);
}

void Painter::convex_polygon(std::span<const ImVec2> points, Colour fill, Stroke stroke) const {
    if (points.size() < 3) return;
    ClipScope clip(*this);
    const ImU32 fill_col = imgui_colour(fill);
    if (fill_col >> 24) list_->AddConvexPolyFilled(points.data(), int(points.size()), fill_col);
    const ImU32 stroke_col = imgui_colour(stroke.colour);
    if ((stroke_col >> 24) && stroke.width > 0)
        list_->AddPolyline(points.data(), int(points.size()), stroke_col, ImDrawFlags_Closed, stroke.width);
}

void Painter::dashed_line(ImVec2 a, ImVec2 b, Stroke stroke, float dash, float gap) const {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0) || !(dash > 0) || gap < 0) return;
    const ImVec2 dir{dx / length, dy / length};
    for (float t = 0; t < length; t += dash + gap) {
        const float e = std::min(length, t + dash);
        line_segment({a.x + dir.x * t, a.y + dir.y * t}, {a.x + dir.x * e, a.y + dir.y * e}, stroke);
    }
}

void Painter::shadow(const Rect& rect, Rounding rounding, const Shadow& shadow) const {
    const Colour c = opacity_ >= 1 ? shadow.colour : shadow.colour.multiply(opacity_);
    if (c.a == 0) return;
    const ImU32 straight = c.to_imgui();
    const ImU32 rgb = straight & 0x00ffffffu;
    const float alpha = float(straight >> 24);
    const Rect base = rect.translate({float(shadow.offset_x), float(shadow.offset_y)}).expand(float(shadow.spread));
    const float blur = float(shadow.blur);
    if (!(blur > 0)) {
        rect_filled(base, rounding, shadow.colour);
        return;
    }
    ClipScope clip(*this);
    // Rings from half the blur inside the edge to half the blur outside it, their alpha falling
    // along a smoothstep, approximate a Gaussian blur of the rectangle's edge.
    constexpr int rings = 10;
    const float half = blur / 2;
    const float inset = std::min(half, std::min(base.width(), base.height()) / 2);
    std::vector<std::vector<ImVec2>> outlines(rings + 1);
    std::vector<ImU32> colours(rings + 1);
    for (int k = 0; k <= rings; ++k) {
        const float t = float(k) / float(rings);
        const float d = -inset + t * (inset + half);
        const Rect r = base.expand(d);
        outline(r, {std::max(0.0f, rounding.nw + d), std::max(0.0f, rounding.ne + d),
                    std::max(0.0f, rounding.sw + d), std::max(0.0f, rounding.se + d)},
                outlines[std::size_t(k)]);
        // Alpha at distance d from the edge for a blur of width `blur`: 1 - smoothstep over the
        // band [-half, half]; the inner edge of the band may be cut short by a small rectangle.
        const float u = std::clamp((d + half) / blur, 0.0f, 1.0f);
        const float fall = u * u * (3 - 2 * u);
        colours[std::size_t(k)] = rgb | (ImU32(std::lround(alpha * (1 - fall))) << 24);
    }
    const int n = int(outlines[0].size());
    const int vertex_count = (rings + 1) * n;
    const int index_count = rings * n * 6 + (n - 2) * 3;
    const ImVec2 uv = list_->_Data->TexUvWhitePixel;
    list_->PrimReserve(index_count, vertex_count);
    const auto base_index = ImDrawIdx(list_->_VtxCurrentIdx);
    for (int k = 0; k <= rings; ++k)
        for (const ImVec2& p : outlines[std::size_t(k)]) list_->PrimWriteVtx(p, uv, colours[std::size_t(k)]);
    for (int i = 1; i + 1 < n; ++i) {  // the inner area, as a fan
        list_->PrimWriteIdx(base_index);
        list_->PrimWriteIdx(ImDrawIdx(base_index + i));
        list_->PrimWriteIdx(ImDrawIdx(base_index + i + 1));
    }
    for (int k = 0; k < rings; ++k)
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const auto a = ImDrawIdx(base_index + k * n + i), b = ImDrawIdx(base_index + k * n + j);
            const auto a2 = ImDrawIdx(base_index + (k + 1) * n + i), b2 = ImDrawIdx(base_index + (k + 1) * n + j);
            list_->PrimWriteIdx(a);
            list_->PrimWriteIdx(b);
            list_->PrimWriteIdx(b2);
            list_->PrimWriteIdx(a);
            list_->PrimWriteIdx(b2);
            list_->PrimWriteIdx(a2);
        }
}

void Painter::paint_galley(ImVec2 pos, const Galley& galley, const Colour* fallback, const Colour* forced) const {
    if (galley.runs.empty()) return;
    ClipScope clip(*this);
    const ImVec4 clip_rect(clip_.min.x, clip_.min.y, clip_.max.x, clip_.max.y);
    for (const GalleyRow& row : galley.rows) {
        const float row_top = pos.y + row.top;
        if (row_top > clip_.max.y || row_top + row.height < clip_.min.y) continue;
        for (std::uint32_t ri = 0; ri < row.run_count; ++ri) {
            const GalleyRun& run = galley.runs[row.first_run + ri];
            const TextFormat& format = galley.formats[run.section];
            FontId id = format.font;
            if (format.italics) id.family = italic_of(id.family);
            const ScaledFont scaled = fonts().scaled(id);
            ImFont* font = scaled.font;
            if (!font) continue;
            const float scale = scaled.scale;
            const float draw_size = scaled.draw_size();
            const float x = pos.x + row.x + run.x;
            const float baseline = row_top + row.baseline;
            const Colour colour = forced ? *forced : format.colour.value_or(fallback ? *fallback : Colour{});
            if (!format.background.transparent())
                rect_filled(Rect({x - run.leading_space, row_top}, {x + run.width, row_top + row.height}), 0,
                            format.background);
            const ImU32 col = imgui_colour(colour);
            const std::string_view text = galley.run_text(run);
            if ((col >> 24) && !text.empty()) {
                const ImVec2 at(x, baseline - font->Ascent * scale);
                if (format.extra_letter_spacing == 0 && !scaled.compact_icons) {
                    list_->AddText(font, draw_size, at, col, text.data(), text.data() + text.size(), 0, &clip_rect);
                } else {
                    float cx = at.x;
                    const char* s = text.data();
                    const char* end = text.data() + text.size();
                    while (s < end) {
                        unsigned int c = 0;
                        s += ImTextCharFromUtf8(&c, s, end);
                        if (c == 0) break;
                        const ImWchar glyph = scaled.atlas_code_point(c);
                        font->RenderChar(list_, draw_size, ImVec2(cx, at.y), col, glyph);
                        cx += font->GetCharAdvance(glyph) * scale + format.extra_letter_spacing;
                    }
                }
            }
            const float descent = -font->Descent * scale;
            if (format.underline.visible()) {
                const float y = round_to_pixel_centre(baseline + std::max(1.0f, descent * 0.5f));
                line_segment({x, y}, {x + run.width, y}, format.underline);
            }
            if (format.strikethrough.visible()) {
                const float y = round_to_pixel_centre(baseline - font->Ascent * scale * 0.28f);
                line_segment({x, y}, {x + run.width, y}, format.strikethrough);
            }
        }
    }
}

void Painter::galley(ImVec2 pos, const Galley& galley, Colour fallback) const {
    paint_galley(pos, galley, &fallback, nullptr);
}

void Painter::galley_in(ImVec2 pos, const Galley& galley, Colour colour) const {
    paint_galley(pos, galley, nullptr, &colour);
}

Rect Painter::text(ImVec2 pos, FontId font, Colour colour, std::string_view text) const {
    const GalleyRef g = fonts().layout(TextJob::simple(text, font, colour));
    galley(pos, *g, colour);
    return Rect::from_min_size(pos, g->size);
}

void Painter::glyph(ImVec2 centre, float size, std::string_view glyph_text, Colour colour) const {
    glyph(centre, FontId{size, FontFamily::Icons}, glyph_text, colour);
}

void Painter::glyph(ImVec2 centre, FontId font_id, std::string_view glyph_text, Colour colour) const {
    if (glyph_text.empty()) return;
    const ScaledFont scaled = fonts().scaled(font_id);
    ImFont* font = scaled.font;
    if (!font) return;
    unsigned int c = 0;
    ImTextCharFromUtf8(&c, glyph_text.data(), glyph_text.data() + glyph_text.size());
    fonts().need_glyph(font_id, c);
    const ImFontGlyph* g = font->FindGlyph(scaled.atlas_code_point(c));
    const ImU32 col = imgui_colour(colour);
    if (!g || !(col >> 24)) return;
    const float scale = scaled.scale;
    const ImVec2 at(centre.x - (g->X0 + g->X1) / 2 * scale, centre.y - (g->Y0 + g->Y1) / 2 * scale);
    ClipScope clip(*this);
    font->RenderChar(list_, font->FontSize * scale, at, col, ImWchar(g->Codepoint));
}

void Painter::image(ImTextureID texture, const Rect& rect, const Rect& uv, Colour tint) const {
    const ImU32 col = imgui_colour(tint);
    if (!(col >> 24) || rect.empty()) return;
    ClipScope clip(*this);
    list_->AddImage(texture, rect.min, rect.max, uv.min, uv.max, col);
}

void Painter::image_premultiplied(ImTextureID texture, const Rect& rect, const Rect& uv, Colour tint) const {
    // With premultiplied blending the vertex colour multiplies the premultiplied texel as it is, so
    // the tint goes in premultiplied too.
    const Colour c = opacity_ >= 1 ? tint : tint.multiply(opacity_);
    if (c.a == 0 || rect.empty()) return;
    ClipScope clip(*this);
    list_->AddCallback(use_premultiplied_blending, nullptr);
    list_->AddImage(texture, rect.min, rect.max, uv.min, uv.max, IM_COL32(c.r, c.g, c.b, c.a));
    list_->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

}  // namespace tessel_ui
