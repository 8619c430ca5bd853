// A font as the widgets name it: a family and a size in points.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessel_ui {

// The families the program installs. Each is a list of faces in fallback order: a glyph missing from
// one face is taken from the next.
enum class FontFamily : std::uint8_t {
    Proportional,        // the toolkit's default text family (Inter Regular)
    Monospace,           // the toolkit's default code family (JetBrains Mono Regular)
    InterMedium,         // "inter-medium"
    InterSemibold,       // "inter-semibold"
    MonoMedium,          // "mono-medium"
    Icons,               // "icons" (Lucide only)
    ProportionalItalic,  // italic text of the Inter families
    MonospaceItalic,     // italic text of the monospace families
};

inline constexpr int font_family_count = 8;

constexpr std::string_view family_name(FontFamily family) {
    switch (family) {
    case FontFamily::Proportional: return "proportional";
    case FontFamily::Monospace: return "monospace";
    case FontFamily::InterMedium: return "inter-medium";
    case FontFamily::InterSemibold: return "inter-semibold";
    case FontFamily::MonoMedium: return "mono-medium";
    case FontFamily::Icons: return "icons";
    case FontFamily::ProportionalItalic: return "proportional-italic";
    case FontFamily::MonospaceItalic: return "monospace-italic";
    }
    return "proportional";
}

// The family that draws italic text of `family`.
constexpr FontFamily italic_of(FontFamily family) {
    switch (family) {
    case FontFamily::Proportional:
    case FontFamily::InterMedium:
    case FontFamily::InterSemibold:
    case FontFamily::ProportionalItalic: return FontFamily::ProportionalItalic;
    case FontFamily::Monospace:
    case FontFamily::MonoMedium:
    case FontFamily::MonospaceItalic: return FontFamily::MonospaceItalic;
    case FontFamily::Icons: return FontFamily::Icons;
    }
    return family;
}

struct FontId {
    float size = 13;
    FontFamily family = FontFamily::Proportional;

    static constexpr FontId proportional(float size) { return {size, FontFamily::Proportional}; }
    static constexpr FontId monospace(float size) { return {size, FontFamily::Monospace}; }

    friend constexpr bool operator==(const FontId&, const FontId&) = default;
};

}  // namespace tessel_ui
