// Which code points the atlas rasterises from each kind of face. Every glyph costs atlas space in
// every family and size, so the text ranges hold the scripts and symbols the program's texts and its
// users' names are likely to need, and the icon range only the icons the program draws.
#pragma once

#include <imgui.h>

namespace tessel_ui {

// Zero-terminated ImGui range lists (pairs of first and last code point).
const ImWchar* text_glyph_ranges();
const ImWchar* icon_glyph_ranges();

}  // namespace tessel_ui
