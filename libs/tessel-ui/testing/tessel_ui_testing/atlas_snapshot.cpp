#include <tessel_ui_testing/atlas_snapshot.hpp>

#include <tessel_ui_testing/atlas_font_index.hpp>

#include <imgui_internal.h>

#include <cstring>

namespace tessel_ui::testing {
namespace {

// Larger textures than any GPU takes are not a build's: a file claiming one is damaged.
constexpr int max_texture_side = 1 << 15;

bool fits(const ImFontAtlas& atlas, const AtlasSnapshot& s) {
    if (s.width <= 0 || s.height <= 0 || s.width > max_texture_side || s.height > max_texture_side) return false;
    if (s.alpha.size() != std::size_t(s.width) * std::size_t(s.height)) return false;
    if (s.custom_rects.size() != std::size_t(atlas.CustomRects.Size)) return false;
    if (s.fonts.size() != std::size_t(atlas.Fonts.Size)) return false;
    for (const BuiltFont& f : s.fonts) {
        if (f.config_index < -1 || f.config_index >= atlas.ConfigData.Size) return false;
        if (f.config_count < 0 || f.config_count > atlas.ConfigData.Size) return false;
        for (const ImFontGlyph& g : f.glyphs)
            if (g.Codepoint > IM_UNICODE_CODEPOINT_MAX || g.Colored) return false;
    }
    for (const ImFontConfig& c : atlas.ConfigData)
        if (atlas_font_index(atlas, c.DstFont) < 0) return false;
    return true;
}

}  // namespace

std::optional<AtlasSnapshot> capture_atlas(const ImFontAtlas& atlas) {
    if (!atlas.TexPixelsAlpha8 || atlas.TexPixelsRGBA32 || atlas.TexPixelsUseColors) return std::nullopt;
    AtlasSnapshot s;
    s.width = atlas.TexWidth;
    s.height = atlas.TexHeight;
    s.uv_scale = atlas.TexUvScale;
    s.alpha.assign(atlas.TexPixelsAlpha8, atlas.TexPixelsAlpha8 + std::size_t(s.width) * std::size_t(s.height));
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
        if (r.Font != nullptr) return std::nullopt;
        s.custom_rects.push_back({r.X, r.Y});
    }
    for (const ImFont* font : atlas.Fonts) {
        BuiltFont& f = s.fonts.emplace_back();
        f.font_size = font->FontSize;
        f.ascent = font->Ascent;
        f.descent = font->Descent;
        f.metrics_total_surface = font->MetricsTotalSurface;
        f.config_index = font->ConfigData ? int(font->ConfigData - atlas.ConfigData.Data) : -1;
        f.config_count = font->ConfigDataCount;
        f.in_atlas = font->ContainerAtlas == &atlas;
        f.glyphs.assign(font->Glyphs.begin(), font->Glyphs.end());
        for (const ImFontGlyph& g : f.glyphs)
            if (g.Colored) return std::nullopt;
    }
    return s;
}

bool restore_atlas(ImFontAtlas& atlas, const AtlasSnapshot& s) {
    if (!fits(atlas, s)) return false;
    // The texture as the builder leaves it before ImGui's finishing steps: its size and pixels,
    // the custom rectangles placed (the white pixel, cursors and lines are drawn into them again).
    atlas.TexID = nullptr;
    atlas.ClearTexData();
    atlas.TexWidth = s.width;
    atlas.TexHeight = s.height;
    atlas.TexUvScale = s.uv_scale;
    atlas.TexUvWhitePixel = ImVec2(0, 0);
    atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(s.alpha.size()));
    std::memcpy(atlas.TexPixelsAlpha8, s.alpha.data(), s.alpha.size());
    for (std::size_t i = 0; i < s.custom_rects.size(); ++i) {
        atlas.CustomRects[int(i)].X = s.custom_rects[i].x;
        atlas.CustomRects[int(i)].Y = s.custom_rects[i].y;
    }
    // Each entry sets up its font in the builder's order (the first of a font clears it and gives
    // it its entry and metrics, the merged ones count themselves in); which entries the builder
    // skipped only the snapshot knows, so the font then gets its entries, metrics and glyphs as
    // built.
    for (ImFontConfig& c : atlas.ConfigData) {
        const BuiltFont& f = s.fonts[std::size_t(atlas_font_index(atlas, c.DstFont))];
        ImFontAtlasBuildSetupFont(&atlas, c.DstFont, &c, f.ascent, f.descent);
    }
    for (std::size_t i = 0; i < s.fonts.size(); ++i) {
        const BuiltFont& f = s.fonts[i];
        ImFont& font = *atlas.Fonts[int(i)];
        font.ConfigData = f.config_index >= 0 ? &atlas.ConfigData[f.config_index] : nullptr;
        font.ConfigDataCount = short(f.config_count);
        font.ContainerAtlas = f.in_atlas ? &atlas : nullptr;
        font.Glyphs.resize(int(f.glyphs.size()));
        if (!f.glyphs.empty()) std::memcpy(font.Glyphs.Data, f.glyphs.data(), f.glyphs.size() * sizeof(ImFontGlyph));
        font.FontSize = f.font_size;
        font.Ascent = f.ascent;
        font.Descent = f.descent;
        font.MetricsTotalSurface = f.metrics_total_surface;
        font.DirtyLookupTables = true;
    }
    // The lookup tables, the white pixel, the cursors, the lines and the texture marked ready.
    ImFontAtlasBuildFinish(&atlas);
    return true;
}

}  // namespace tessel_ui::testing
