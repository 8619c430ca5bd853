// What a build leaves in a font atlas, apart from what its inputs and ImGui's finishing steps
// decide: the texture, where the custom rectangles went, and each font's metrics and glyphs exactly
// as the builder made them. Restoring one into an atlas with the same inputs leaves that atlas as
// the build did, without rasterising.
#pragma once

#include <imgui.h>

#include <optional>
#include <vector>

namespace tessel_ui::testing {

struct BuiltFont {
    float font_size = 0;
    float ascent = 0;
    float descent = 0;
    int metrics_total_surface = 0;
    // The entries the builder set the font up with: FreeType's skips an entry that adds no glyph
    // (a fallback face whose code points the faces before it have), so only the build knows them.
    int config_index = -1;  // the entry that made the font (its first), in the atlas's entries
    int config_count = 0;
    bool in_atlas = false;  // set up at all
    std::vector<ImFontGlyph> glyphs;  // in the builder's order, including ImGui's own tab glyph
};

struct AtlasSnapshot {
    int width = 0;
    int height = 0;
    ImVec2 uv_scale;
    std::vector<unsigned char> alpha;  // width x height coverage
    struct Position {
        unsigned short x = 0, y = 0;
    };
    std::vector<Position> custom_rects;  // in the atlas's order
    std::vector<BuiltFont> fonts;        // in the atlas's order
};

// The built state of `atlas`; nothing when it cannot be restored from alpha pixels and glyphs
// alone (coloured glyphs or an RGBA texture, a custom rectangle that is a glyph of a font).
std::optional<AtlasSnapshot> capture_atlas(const ImFontAtlas& atlas);

// Puts `snapshot` into `atlas`, whose fonts, entries and custom rectangles are those the snapshot
// was taken with, as the builder would; false, with the atlas untouched, when the counts differ.
bool restore_atlas(ImFontAtlas& atlas, const AtlasSnapshot& snapshot);

}  // namespace tessel_ui::testing
