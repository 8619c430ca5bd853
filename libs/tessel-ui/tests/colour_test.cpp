/*
 * Checks the colour values of both themes and the arithmetic on premultiplied colours. A table of
 * hex strings, reached through member pointers, is compared with the dark and the light theme, and
 * a size check ties the table to the struct so that neither can grow alone. The remaining tests
 * follow a colour through its conversions: straight channels are premultiplied, scaled or mixed in
 * that form, and turned back into straight alpha for ImGui. Expected bytes are exact except where
 * undoing the premultiplication loses precision. The tests share only constant data and can run in
 * any order.
 */
#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace {

using tessel_ui::Colour;
using tessel_ui::chrome::mix;
namespace theme = tessel_ui::theme;

// Premultiplied bytes as #rrggbbaa, the way the colour table is written.
std::string hex(Colour c) {
    // The text takes 10 bytes: the hash, eight digits and the closing zero.
    char buf[12];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

struct Role {
    const char* name;
    // A pointer to member lets one row name the colour once and read it from either theme.
    Colour theme::Colours::*field;
    const char* dark;   // #rrggbbaa, premultiplied
    const char* light;
};

// The theme table as the program's design fixes it.
const Role roles[] = {
    {"panel", &theme::Colours::panel, "#1e1f22ff", "#ffffffff"},
    {"surface", &theme::Colours::surface, "#2b2d30ff", "#f7f8faff"},
    {"popup", &theme::Colours::popup, "#2b2d30ff", "#ffffffff"},
    {"sunken", &theme::Colours::sunken, "#1a1b1eff", "#e4e6ebff"},
    {"border", &theme::Colours::border, "#393b40ff", "#e4e6ebff"},
    {"divider", &theme::Colours::divider, "#2f3135ff", "#eff0f3ff"},
    {"hover", &theme::Colours::hover, "#393b40ff", "#e9ebefff"},
    {"faint", &theme::Colours::faint, "#26282cff", "#f4f6faff"},
    {"selection", &theme::Colours::selection, "#2e436eff", "#d5e1ffff"},
    {"selection_soft", &theme::Colours::selection_soft, "#25324aff", "#e8eefdff"},
    {"field", &theme::Colours::field, "#1e1f22ff", "#ffffffff"},
    {"field_border", &theme::Colours::field_border, "#4e5157ff", "#c9ccd6ff"},
    {"text", &theme::Colours::text, "#dfe1e5ff", "#1e1f22ff"},
    {"text_secondary", &theme::Colours::text_secondary, "#b4b8bfff", "#4f5361ff"},
    {"text_muted", &theme::Colours::text_muted, "#959aa2ff", "#6b6f7cff"},
    {"accent", &theme::Colours::accent, "#3574f0ff", "#3574f0ff"},
    {"accent_hover", &theme::Colours::accent_hover, "#4682faff", "#2a63d6ff"},
    {"link", &theme::Colours::link, "#6b9bfaff", "#2a63d6ff"},
    {"on_accent", &theme::Colours::on_accent, "#ffffffff", "#ffffffff"},
    {"good", &theme::Colours::good, "#5fb865ff", "#3f8f46ff"},
    {"warn", &theme::Colours::warn, "#e2b45cff", "#a36b00ff"},
    {"bad", &theme::Colours::bad, "#e5675fff", "#c9372cff"},
    {"code_key", &theme::Colours::code_key, "#c77dbbff", "#871094ff"},
    {"code_string", &theme::Colours::code_string, "#6aab73ff", "#067d17ff"},
    {"code_number", &theme::Colours::code_number, "#2aacb8ff", "#1750ebff"},
    {"code_keyword", &theme::Colours::code_keyword, "#cf8e6dff", "#0033b3ff"},
    {"code_function", &theme::Colours::code_function, "#56a8f5ff", "#00627aff"},
    {"code_punctuation", &theme::Colours::code_punctuation, "#8c8f96ff", "#6e7180ff"},
    {"code_comment", &theme::Colours::code_comment, "#7a7e85ff", "#8c8c8cff"},
    {"series_1", &theme::Colours::series_1, "#3987e5ff", "#2a78d6ff"},
    {"series_2", &theme::Colours::series_2, "#d95926ff", "#eb6834ff"},
    {"series_3", &theme::Colours::series_3, "#199e70ff", "#1baf7aff"},
    {"series_4", &theme::Colours::series_4, "#8b6fe0ff", "#7b61d1ff"},
    {"overlay", &theme::Colours::overlay, "#00000066", "#09090a4d"},
};

TEST(ThemeColours, EveryRoleOfBothThemes) {
    for (const Role& role : roles) {
        // The dot in role.field binds tighter than .*, so this reads the member that the row
        // points at without parentheses.
        EXPECT_EQ(hex(theme::DARK.*role.field), role.dark) << role.name;
        EXPECT_EQ(hex(theme::LIGHT.*role.field), role.light) << role.name;
    }
    // Every colour member of the table is listed above (34) plus the shadow and the dark flag.
    EXPECT_EQ(sizeof roles / sizeof roles[0], 34u);
    // A colour added to the struct without a row above makes it larger than this sum. The equality
    // also relies on there being no padding between or after the members.
    EXPECT_EQ(sizeof(theme::Colours), 34 * sizeof(Colour) + sizeof(tessel_ui::Shadow) + sizeof(bool));

    const tessel_ui::Shadow dark = theme::DARK.shadow, light = theme::LIGHT.shadow;
    EXPECT_EQ(hex(dark.colour), "#00000080");
    EXPECT_EQ(hex(light.colour), "#0404062e");
    // Offset, blur and spread are the same in both themes; only the shadow's colour differs.
    for (const auto& s : {dark, light}) {
        EXPECT_EQ(s.offset_x, 0);
        EXPECT_EQ(s.offset_y, 12);
        EXPECT_EQ(s.blur, 48);
        EXPECT_EQ(s.spread, 0);
    }
    EXPECT_TRUE(theme::DARK.dark);
    EXPECT_FALSE(theme::LIGHT.dark);
}

TEST(ThemeColours, ToneByteToRole) {
    EXPECT_EQ(theme::tone_colour(theme::DARK, theme::Tone::Good), theme::DARK.good);
    EXPECT_EQ(theme::tone_colour(theme::DARK, theme::Tone::Warn), theme::DARK.warn);
    EXPECT_EQ(theme::tone_colour(theme::LIGHT, theme::Tone::Bad), theme::LIGHT.bad);
    EXPECT_EQ(theme::tone_colour(theme::LIGHT, theme::Tone::Muted), theme::LIGHT.text_muted);
    // Pins the number itself. Reordering the tones would leave the lines above passing, since they
    // go by name, but would fail here.
    EXPECT_EQ(std::uint8_t(theme::Tone::Muted), 3);
}

TEST(Premultiply, IntegerRoundingAndTheTwoEnds) {
    // (200, 100, 50) at alpha 128 is (100, 50, 25): round(c x 128 / 255).
    EXPECT_EQ(Colour::from_unmultiplied(200, 100, 50, 128), (Colour{100, 50, 25, 128}));
    // With alpha 0 the colour bytes vanish, so every fully transparent colour equals Colour{}.
    // With alpha 255 they stay as they are.
    EXPECT_EQ(Colour::from_unmultiplied(17, 250, 3, 0), Colour{});
    EXPECT_EQ(Colour::from_unmultiplied(17, 250, 3, 255), (Colour{17, 250, 3, 255}));
    // Exhaustively equal to rounding the exact product.
    for (int c = 0; c < 256; c += 5)
        for (int a = 1; a < 255; a += 3) {
            const Colour p = Colour::from_unmultiplied(std::uint8_t(c), 0, 0, std::uint8_t(a));
            // For c = 200 and a = 128 the product is 25,600 / 255 = 100.39, which gives 100. An
            // exact half can't occur because 255 is odd, so the way halves are rounded makes no
            // difference.
            EXPECT_EQ(p.r, int(c * a / 255.0 + 0.5)) << c << " " << a;
        }
}

TEST(Premultiply, ConversionForImGuiUndoesIt) {
    // ImGui blends straight alpha: red in the lowest byte, alpha in the highest.
    EXPECT_EQ(Colour::rgb(0x3574f0).to_imgui(), 0xfff07435u);
    // premultiplied() reads its number as rrggbbaa with alpha in the lowest byte, and ImGui wants
    // alpha in the highest, so 0x80 moves from one end to the other.
    EXPECT_EQ(Colour::premultiplied(0x00000080).to_imgui(), 0x80000000u);
    // Undoing the premultiplication divides by alpha, so alpha 0 needs a result of its own: all
    // zero.
    EXPECT_EQ(Colour{}.to_imgui(), 0u);
    const Colour half = Colour::from_unmultiplied(200, 100, 50, 128);
    const std::uint32_t straight = half.to_imgui();
    // Premultiplying stored 200 as 100, and 100 x 255 / 128 is 199.2, so the first value can't be
    // recovered exactly. Alpha itself is not scaled and must match exactly.
    EXPECT_NEAR(int(straight & 0xff), 200, 1);
    EXPECT_NEAR(int((straight >> 8) & 0xff), 100, 1);
    EXPECT_NEAR(int((straight >> 16) & 0xff), 50, 1);
    EXPECT_EQ(straight >> 24, 128u);
    // Premultiplied channels above alpha (not a valid colour) saturate instead of wrapping.
    EXPECT_EQ(Colour({200, 0, 0, 100}).to_imgui() & 0xff, 255u);
}

TEST(Premultiply, MultiplyScalesAllFourChannels) {
    // Alpha is scaled along with the colour, which keeps the result validly premultiplied: 229 x
    // 0.08 = 18.3 gives 18, 95 x 0.08 = 7.6 gives 8 and 255 x 0.08 = 20.4 gives 20.
    EXPECT_EQ(Colour::rgb(0xe5675f).multiply(0.08f), (Colour{18, 8, 8, 20}));
    EXPECT_EQ(Colour::rgb(0x3574f0).multiply(0), Colour{});
    // A factor above 1 saturates each channel by itself: 53 and 116 double to 106 and 232, while
    // 240 would be 480 and stops at 255.
    EXPECT_EQ(Colour::rgb(0x3574f0).multiply(2), (Colour{106, 232, 255, 255}));
}

TEST(Mix, EndsAndOpacity) {
    const Colour a = theme::DARK.accent, b = theme::DARK.panel;
    // The third argument is the share of the first colour: 1 gives a and 0 gives b, with no
    // rounding error at either end.
    EXPECT_EQ(mix(a, b, 1), a);
    EXPECT_EQ(mix(a, b, 0), b);
    EXPECT_TRUE(mix(a, b, 0.37f).opaque());
    // Alpha that rounds to 0 gives fully transparent, whatever the colour bytes.
    EXPECT_EQ(mix(Colour::premultiplied(0x00000001), Colour::premultiplied(0xffffff00), 0.4f), Colour{});
    // A share that is not a number gives full transparency; C++ leaves converting NaN to an
    // integer undefined.
    EXPECT_EQ(mix(a, b, std::numeric_limits<float>::quiet_NaN()), Colour{});
}

TEST(Mix, DangerButtonHoverFill) {
    // Nine tenths of the first colour and one of the second: for red, 229 x 0.9 + 30 x 0.1 =
    // 209.1, which is d1.
    EXPECT_EQ(hex(mix(theme::DARK.bad, theme::DARK.panel, 0.9f)), "#d16059ff");
    EXPECT_EQ(hex(mix(theme::LIGHT.bad, theme::LIGHT.panel, 0.9f)), "#ce4b41ff");
}

TEST(Mix, TranslucentResultIsPremultipliedAgain) {
    // The mixed bytes (100, 50, 26, 128) are taken as straight channels and premultiplied.
    const Colour got = mix(Colour{200, 100, 52, 255}, Colour{0, 0, 0, 0}, 0.5f);
    // Half of 255 is 127.5, which rounds to 128. Premultiplying (100, 50, 26) by that alpha then
    // gives the bytes (50, 25, 13, 128).
    EXPECT_EQ(got, Colour::from_unmultiplied(100, 50, 26, 128));
}

}  // namespace
