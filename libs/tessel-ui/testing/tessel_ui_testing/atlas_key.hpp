// What decides a built font atlas, as bytes: two atlases with equal keys build to the same glyphs
// and pixels. The key holds the versions of ImGui and FreeType, the atlas's own settings, its custom
// rectangles and every font entry with the content (not the address) of its face and its ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ImFontAtlas;

namespace tessel_ui::testing {

// Raised whenever the key or the cached file changes shape or meaning.
inline constexpr std::uint32_t atlas_cache_format = 1;

// The key of the atlas as it is about to be built (after `ImFontAtlasBuildInit`); nothing when its
// result cannot be restored from a cache (a custom rectangle that is a glyph of a font, a font
// entry whose font is not in the atlas).
std::optional<std::string> atlas_key(const ImFontAtlas& atlas);

}  // namespace tessel_ui::testing
