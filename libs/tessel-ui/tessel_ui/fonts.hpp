// The font set: embedded faces, the families built from them, and the ImGui atlas that holds one
// merged ImFont per family and size. ImGui 1.86 rasterises every size separately, so the atlas holds
// the sizes asked for so far (the body text to begin with); a size not yet in the atlas is drawn from
// the nearest size of its family until the next rebuild adds it, which the frame loop does before
// the frame that first asked for it is shown. Code points join the same way: each family's fonts
// hold those its texts have asked for (`GlyphSet`), and a frame that asks for a new one is laid out
// again.
#pragma once

#include <tessel_ui/face_table.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/glyph_ranges.hpp>
#include <tessel_ui/text.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace tessel_ui {

// Which faces there are (name -> the file's bytes, which outlive the set) and which faces, in
// fallback order, make up each family.
struct FontDefinitions {
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> faces;
    std::map<FontFamily, std::vector<std::string>> families;

    // The toolkit's own defaults: one proportional face (DejaVu Sans) for both default families.
    static FontDefinitions toolkit_default();
};

// Metrics of a font at its size, in points.
struct FontMetrics {
    float ascent = 0;       // baseline below the top of a row
    float descent = 0;      // below the baseline (positive)
    float row_height = 0;   // ascent + descent
};

// A font looked up for one size: resolve once, then measure many glyphs.
struct ScaledFont {
    ImFont* font = nullptr;
    float scale = 1;  // points per pixel of the rasterised font
    bool compact_icons = false;  // an icon-family font: its glyphs sit under `compact_icon_code_point`

    // The code point the font keeps `code_point`'s glyph under; ImGui calls take this one.
    ImWchar atlas_code_point(char32_t code_point) const;
    // The font's own glyph for `code_point`, or nullptr (no fallback).
    const ImFontGlyph* glyph(char32_t code_point) const;
    float advance(char32_t code_point) const;
    FontMetrics metrics(float size) const;
    float draw_size() const;  // the size to give ImGui's text calls
};

class Fonts {
public:
    explicit Fonts(ImFontAtlas* atlas);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    void set_definitions(FontDefinitions definitions);
    const FontDefinitions& definitions() const { return definitions_; }
    bool installed() const { return installed_; }

    // Fonts are rasterised at size x pixels per point, so text stays sharp on HiDPI screens.
    void set_pixels_per_point(float pixels_per_point);
    float pixels_per_point() const { return pixels_per_point_; }

    // Glyph coverage becomes alpha through this gamma (1: unchanged). The atlas keeps the coverage
    // as rasterised and its texture takes the gamma as it goes up (FontTexture::upload), so a change
    // asks for the texture again without rasterising, and no second copy of the atlas is kept.
    void set_coverage_gamma(float gamma);
    // The gamma the atlas's texture takes as it goes up: the one set, once this set's atlas is built
    // (until then ImGui's own font goes up as it is).
    float texture_gamma() const { return generation_ > 0 ? gamma_ : 1; }

    // True when the atlas must be built again (new definitions, scale or sizes).
    bool needs_build() const;
    // Builds the atlas; the renderer must upload its texture afterwards. Call between frames.
    void build();
    // True once after a build or gamma change, until the renderer took the new texture.
    bool take_texture_changed();
    std::uint64_t generation() const { return generation_; }

    // The ImFont that draws `id`, and the scale from its rasterised size to `id.size` in points.
    // Without an installed set, ImGui's default font.
    ScaledFont scaled(FontId id);
    ImFont* font(FontId id);
    float draw_scale(FontId id);
    FontMetrics metrics(FontId id);
    // Horizontal advance of one code point, in points.
    float advance(FontId id, char32_t code_point);
    // True when the family itself (not the fallback glyph) has the code point.
    bool has_glyph(FontId id, char32_t code_point);
    // The code point a glyph of one of the atlas's fonts draws (what reads a frame back wants).
    char32_t code_point_of(const ImFont& font, const ImFontGlyph& glyph) const;

    // A code point (every code point of a text) about to be drawn in a family: one its fonts lack
    // joins them at the next build. Text laid out here and the painter's glyphs ask on their own;
    // widgets that hand text to ImGui's own items ask for it.
    void need_glyph(FontId id, char32_t code_point);
    void need_glyphs(FontId id, std::string_view text);
    // Every code point of the ranges in every family, for measuring any text between frames (tests).
    void need_every_glyph();

    // Laid-out text, shared between calls with the same job; entries unused for a frame are dropped.
    GalleyRef layout(const TextJob& job);
    // At the start of each frame: drops layouts the previous frame did not use.
    void begin_frame();

    // The sizes the atlas holds for a family (for tests and diagnostics).
    std::vector<float> sizes(FontFamily family) const;
    // How many layouts the cache holds: those the last two frames asked for (for tests and
    // diagnostics: after two equal frames, the texts one frame lays out).
    std::size_t cached_layouts() const;

private:
    ScaledFont resolve(FontId id);
    // Drops the built-in faces' pages from resident memory once the atlas is built.
    void give_back_embedded_faces();

    ImFontAtlas* atlas_;
    FontDefinitions definitions_;
    bool installed_ = false;
    bool dirty_ = false;
    bool texture_changed_ = false;
    float pixels_per_point_ = 1;
    float gamma_ = 1;
    std::uint64_t generation_ = 0;
    std::set<std::pair<FontFamily, int>> sizes_;     // size in hundredths of a point
    GlyphSet& glyphs_of(FontFamily family);
    bool family_draws(FontFamily family, char32_t code_point) const;
    std::map<FontFamily, GlyphSet> glyphs_;
    bool every_glyph_ = false;
    std::map<std::pair<FontFamily, int>, ImFont*> built_;
    FontId last_id_{-1, FontFamily::Proportional};  // the last lookup, as most calls repeat it
    ScaledFont last_;
    FaceTable faces_;
    struct CacheEntry {
        GalleyRef galley;
        bool used = false;
    };
    std::unordered_map<std::uint64_t, std::vector<std::pair<TextJob, CacheEntry>>> cache_;
};

}  // namespace tessel_ui

namespace tessel_ui::theme {

// Inserts one embedded face under its name, replacing a face of that name.
void add_font(FontDefinitions& definitions, std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace tessel_ui::theme
