// The builder that turns the atlas's font entries into glyphs and pixels: FreeType's, unless a host
// puts another in its place (the test harness puts one that keeps built atlases on disk).
#pragma once

struct ImFontBuilderIO;

namespace tessel_ui {

// Every later `Fonts::build` goes through `builder`; nullptr puts FreeType's back. The builder must
// leave the atlas exactly as FreeType's would.
void set_font_builder(const ImFontBuilderIO* builder);
const ImFontBuilderIO* font_builder();

}  // namespace tessel_ui
