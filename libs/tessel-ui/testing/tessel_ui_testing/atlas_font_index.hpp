// Where a font sits in its atlas: font entries and cached builds name fonts by position.
#pragma once

#include <imgui.h>

namespace tessel_ui::testing {

// -1 when the font is not one of the atlas's.
inline int atlas_font_index(const ImFontAtlas& atlas, const ImFont* font) {
    for (int i = 0; i < atlas.Fonts.Size; ++i)
        if (atlas.Fonts[i] == font) return i;
    return -1;
}

}  // namespace tessel_ui::testing
