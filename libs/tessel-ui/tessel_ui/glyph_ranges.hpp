// Which code points the atlas rasterises from each kind of face. Every glyph costs atlas space in
// every family and size, so the text ranges hold the scripts and symbols the program's texts and its
// users' names are likely to need, and the icon range only the icons the program draws. Within
// those ranges the atlas holds only the code points texts have asked for so far (`GlyphSet`).
#pragma once

#include <imgui.h>

#include <bitset>
#include <vector>

namespace tessel_ui {

// Zero-terminated ImGui range lists (pairs of first and last code point).
const ImWchar* text_glyph_ranges();
const ImWchar* icon_glyph_ranges();
bool in_text_glyph_ranges(char32_t code_point);
bool in_icon_glyph_ranges(char32_t code_point);

// ImGui indexes a font by every code point up to its highest, and Lucide's sit in the private use
// area (U+E000 on): each icon-family font would hold tables for some 58,000 code points. Those fonts
// hold icons only, so each icon sits there under a small code point of its own: 0x100 + its place
// in `icons::used_code_points` (clear of the characters ImGui looks for itself: space, '?', '.',
// U+2026). Any other code point gets 0xFFFF, which no font holds: ImGui draws its fallback glyph.
ImWchar compact_icon_code_point(char32_t code_point);
// The icon a compact code point stands for; any other code point as it is.
char32_t icon_at_compact_code_point(char32_t compact);

// The code points of the ranges above that one family's fonts are to hold. Rasterising every code
// point of the ranges in every family and size takes most of a start-up and most of the atlas,
// while a screen's texts use a few dozen; a code point joins when a text in the family first asks
// for it. A new set holds Basic Latin, where ImGui also finds its fallback glyph '?'.
class GlyphSet {
public:
    GlyphSet();

    // True the first time a code point is asked about (whether or not it then joins).
    bool ask(char32_t code_point);
    // True when the code point is served by a range and was not yet in the set: it is now.
    // Code points past U+FFFF count as U+FFFD, which ImGui draws in their place.
    bool add(char32_t code_point);
    // Every code point of the ranges (what a test measuring text between frames wants).
    bool add_all();
    bool contains(char32_t code_point) const;

    // Zero-terminated ImGui ranges of the set within the text and the icon ranges; they stay valid
    // until the next call of the same function.
    const ImWchar* text_ranges();
    const ImWchar* icon_ranges();

private:
    std::bitset<0x10000> asked_;
    std::bitset<0x10000> set_;
    std::vector<ImWchar> text_, icons_;
};

}  // namespace tessel_ui
