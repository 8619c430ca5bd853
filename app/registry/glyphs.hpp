// The icon-font glyphs the registry, the shell's lookups and the demo plug-in name, by their Lucide
// names: one private-use code point each, as its three UTF-8 bytes.
#pragma once

#include "registry/records.hpp"

namespace halvex::glyph {

inline constexpr Glyph activity = "\xee\x80\xb8";         // U+E038
inline constexpr Glyph bell = "\xee\x81\x99";             // U+E059
inline constexpr Glyph circle = "\xee\x81\xb6";           // U+E076
inline constexpr Glyph cpu = "\xee\x82\xa9";              // U+E0A9
inline constexpr Glyph flask_conical = "\xee\x83\x95";    // U+E0D5
inline constexpr Glyph globe = "\xee\x83\xa8";            // U+E0E8
inline constexpr Glyph info = "\xee\x83\xb9";             // U+E0F9
inline constexpr Glyph list = "\xee\x84\x86";             // U+E106
inline constexpr Glyph radio = "\xee\x85\x82";            // U+E142
inline constexpr Glyph rss = "\xee\x85\x8a";              // U+E14A
inline constexpr Glyph server = "\xee\x85\x93";           // U+E153
inline constexpr Glyph share_2 = "\xee\x85\x96";          // U+E156
inline constexpr Glyph tag = "\xee\x85\xbf";              // U+E17F
inline constexpr Glyph alert_triangle = "\xee\x86\x93";   // U+E193
inline constexpr Glyph binary = "\xee\x87\xb2";           // U+E1F2
inline constexpr Glyph rotate_ccw_clock = "\xee\x87\xb5"; // U+E1F5
inline constexpr Glyph arrow_left_right = "\xee\x89\x8a"; // U+E24A
inline constexpr Glyph circle_dot = "\xee\x8d\x85";       // U+E345
inline constexpr Glyph usb = "\xee\x8d\x96";              // U+E356
inline constexpr Glyph file_json = "\xee\x8d\xab";        // U+E36B
inline constexpr Glyph plug = "\xee\x8d\xbf";             // U+E37F
inline constexpr Glyph router = "\xee\x8e\xbf";           // U+E3BF
inline constexpr Glyph radio_tower = "\xee\x90\x84";      // U+E404
inline constexpr Glyph list_tree = "\xee\x90\x88";        // U+E408
inline constexpr Glyph list_filter = "\xee\x91\xa0";      // U+E460
inline constexpr Glyph radar = "\xee\x92\x97";            // U+E497

}  // namespace halvex::glyph
