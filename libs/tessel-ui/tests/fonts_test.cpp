#include <tessel_ui/embedded_fonts.hpp>
#include <tessel_ui/font_builder.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <vector>

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::testing::Harness;
namespace theme = tessel_ui::theme;
namespace embedded = tessel_ui::embedded;

// Builds the atlas with the sizes this suite reads (a frame that asks for them adds them) so the
// families can be asked.
Harness& built() {
    static Harness h;
    static bool first = true;
    if (first)
        h.frame([](tessel_ui::Ui& ui) {
            for (FontId id : {FontId::monospace(12), FontId::monospace(12.5f), FontId::proportional(12),
                              FontId::proportional(13), theme::icons(13), theme::icons(14), theme::medium(12),
                              theme::medium(13), theme::mono_medium(12.5f), theme::semibold(13), theme::semibold(15)})
                ui.fonts().font(id);
        });
    first = false;
    return h;
}

TEST(EmbeddedFonts, EveryFaceIsAFontFile) {
    const char* names[] = {"Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Italic", "JetBrainsMono-Regular",
                           "JetBrainsMono-Medium", "JetBrainsMono-Italic", "lucide", "DejaVuSans"};
    for (const char* name : names) {
        const auto bytes = embedded::face(name);
        ASSERT_GT(bytes.size(), 10000u) << name;
        // OpenType with CFF outlines starts "OTTO", TrueType outlines 00 01 00 00.
        const bool otto = std::memcmp(bytes.data(), "OTTO", 4) == 0;
        const bool ttf = bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0;
        EXPECT_TRUE(otto || ttf) << name;
    }
    EXPECT_TRUE(embedded::face("Inter-Black").empty());
}

TEST(FontFamilies, InstalledInFallbackOrder) {
    const tessel_ui::FontDefinitions& d = built().ctx().fonts().definitions();
    using V = std::vector<std::string>;
    EXPECT_EQ(d.families.at(FontFamily::Proportional), (V{"Inter-Regular", "DejaVuSans", "lucide"}));
    EXPECT_EQ(d.families.at(theme::INTER_MEDIUM), (V{"Inter-Medium", "Inter-Regular", "DejaVuSans", "lucide"}));
    EXPECT_EQ(d.families.at(theme::INTER_SEMIBOLD), (V{"Inter-SemiBold", "Inter-Regular", "DejaVuSans", "lucide"}));
    EXPECT_EQ(d.families.at(FontFamily::Monospace), (V{"JetBrainsMono-Regular", "Inter-Regular", "DejaVuSans"}));
    EXPECT_EQ(d.families.at(theme::MONO_MEDIUM),
              (V{"JetBrainsMono-Medium", "JetBrainsMono-Regular", "Inter-Regular", "DejaVuSans"}));
    EXPECT_EQ(d.families.at(theme::ICONS), (V{"lucide"}));
    EXPECT_EQ(theme::medium(12), (FontId{12, FontFamily::InterMedium}));
    EXPECT_EQ(theme::semibold(15), (FontId{15, FontFamily::InterSemibold}));
    EXPECT_EQ(theme::mono_medium(12.5f), (FontId{12.5f, FontFamily::MonoMedium}));
    EXPECT_EQ(theme::icons(14), (FontId{14, FontFamily::Icons}));
}

TEST(FontFamilies, EveryIconTheProgramDrawsHasAGlyph) {
    tessel_ui::Fonts& fonts = built().ctx().fonts();
    for (char32_t c : tessel_ui::icons::used_code_points) {
        EXPECT_TRUE(fonts.has_glyph(theme::icons(14), c)) << std::hex << unsigned(c);
        // Inside proportional text the icon comes from the merged icon face...
        EXPECT_TRUE(fonts.has_glyph(FontId::proportional(13), c)) << std::hex << unsigned(c);
        EXPECT_TRUE(fonts.has_glyph(theme::semibold(13), c)) << std::hex << unsigned(c);
        // ...while the monospace families have no icon fallback.
        EXPECT_FALSE(fonts.has_glyph(FontId::monospace(12.5f), c)) << std::hex << unsigned(c);
        EXPECT_FALSE(fonts.has_glyph(theme::mono_medium(12.5f), c)) << std::hex << unsigned(c);
    }
    // The icon glyph inside text is the icon face's glyph, not a fallback box.
    const tessel_ui::ScaledFont icons_font = fonts.scaled(theme::icons(13));
    const ImFontGlyph* a = icons_font.glyph(0xE06C);
    const ImFontGlyph* b = fonts.scaled(FontId::proportional(13)).glyph(0xE06C);
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->AdvanceX, b->AdvanceX);
    EXPECT_FLOAT_EQ(a->X1 - a->X0, b->X1 - b->X0);
    // "icons" has no text fallback.
    EXPECT_FALSE(fonts.has_glyph(theme::icons(13), U'A'));
    // Its fonts index their icons compactly, not every code point below the private use area.
    EXPECT_LT(icons_font.font->IndexLookup.Size, 0x200);
    EXPECT_EQ(icons_font.font->FallbackGlyph, icons_font.glyph(tessel_ui::icons::used_code_points.back()))
        << "the last icon stands in for what the family lacks";
}

// The icon face built in keeps the outlines of the icons in use only: each of them must still draw ink.
TEST(FontFamilies, EveryIconTheProgramDrawsHasAnOutline) {
    tessel_ui::Fonts& fonts = built().ctx().fonts();
    for (char32_t c : tessel_ui::icons::used_code_points) {
        ASSERT_TRUE(fonts.has_glyph(theme::icons(14), c)) << std::hex << unsigned(c);
        const ImFontGlyph* g = fonts.scaled(theme::icons(14)).glyph(c);
        ASSERT_TRUE(g) << std::hex << unsigned(c);
        EXPECT_TRUE(g->Visible) << std::hex << unsigned(c);
        EXPECT_GT(g->X1 - g->X0, 0.0f) << std::hex << unsigned(c);
        EXPECT_GT(g->Y1 - g->Y0, 0.0f) << std::hex << unsigned(c);
    }
}

TEST(FontFamilies, FallbackFaceFillsWhatInterLacks) {
    tessel_ui::Fonts& fonts = built().ctx().fonts();
    for (char32_t c : {U'…', U'µ', U'≤', U'→', U'Σ', U'ß', U'€'}) EXPECT_TRUE(fonts.has_glyph(FontId::proportional(12), c));
    // Check marks are in DejaVu Sans, not Inter: the default proportional fonts come in.
    EXPECT_TRUE(fonts.has_glyph(FontId::proportional(12), U'✓'));
    EXPECT_TRUE(fonts.has_glyph(FontId::monospace(12), U'✓'));
}

TEST(FontMetrics, SizesAreEmSizesInPoints) {
    tessel_ui::Fonts& fonts = built().ctx().fonts();
    // Inter's ascender and descender span about 1.21 em; JetBrains Mono's about 1.32 em.
    const auto inter = fonts.metrics(FontId::proportional(13));
    EXPECT_NEAR(inter.row_height, 13 * 1.21, 1.2);
    EXPECT_GT(inter.ascent, inter.descent);
    const auto mono = fonts.metrics(FontId::monospace(12.5f));
    EXPECT_NEAR(mono.row_height, 12.5 * 1.32, 1.2);
    // Monospace digits share one advance; JetBrains Mono's is 0.6 em. ImGui keeps advances in whole
    // pixels.
    EXPECT_NEAR(fonts.advance(FontId::monospace(12.5f), U'0'), 7.5, 1.0);
    EXPECT_FLOAT_EQ(fonts.advance(FontId::monospace(12.5f), U'0'), fonts.advance(FontId::monospace(12.5f), U'W'));
    // Medium and semibold set wider than regular.
    auto width = [&](FontId id) {
        float w = 0;
        for (char c : std::string_view("The quick brown fox jumps over the lazy dog")) w += fonts.advance(id, char32_t(c));
        return w;
    };
    EXPECT_GT(width(theme::semibold(13)), width(FontId::proportional(13)));
    EXPECT_GE(width(theme::medium(13)), width(FontId::proportional(13)));
}

TEST(FontMetrics, ASizeFirstAskedForJoinsTheAtlasBeforeItsFrameIsShown) {
    Harness h({.warm_fonts = false});
    h.frame([](tessel_ui::Ui&) {});
    tessel_ui::Fonts& fonts = h.ctx().fonts();
    const auto sizes = fonts.sizes(FontFamily::Proportional);
    ASSERT_EQ(std::count(sizes.begin(), sizes.end(), 17.0f), 0) << "the atlas starts with the body text";
    ASSERT_EQ(sizes.size(), 1u);
    const auto generation = fonts.generation();
    std::vector<float> scales, rows;
    auto body = [&](tessel_ui::Ui&) {
        scales.push_back(fonts.draw_scale(FontId::proportional(17)));
        rows.push_back(fonts.metrics(FontId::proportional(17)).row_height);
    };
    h.frame(body);
    EXPECT_EQ(h.last_passes(), 2) << "the pass that asked for the size is laid out again";
    EXPECT_GT(fonts.generation(), generation);
    ASSERT_EQ(scales.size(), 2u);
    // The first pass draws from the nearest size, scaled; the pass that is shown has its own.
    EXPECT_NEAR(rows[0], 17 * 1.21, 1.5);
    EXPECT_FLOAT_EQ(scales[1], 1.0f);
    const auto now = fonts.sizes(FontFamily::Proportional);
    EXPECT_EQ(std::count(now.begin(), now.end(), 17.0f), 1);
    h.frame(body);
    EXPECT_EQ(h.last_passes(), 1) << "a size once added costs no further pass";
}

// What a text, a field's text and an icon first ask for is in the atlas before their frame is shown:
// the pass that asked is laid out again, and the shown pass measures the glyph itself, as a set
// built with every glyph does.
TEST(FontGlyphs, ACodePointFirstAskedForJoinsTheAtlasBeforeItsFrameIsShown) {
    Harness h({.warm_fonts = false});
    h.frame([](tessel_ui::Ui&) {});
    tessel_ui::Fonts& fonts = h.ctx().fonts();
    ImFont* body = fonts.font(FontId::proportional(13));
    ASSERT_TRUE(body->FindGlyphNoFallback(U'A')) << "Basic Latin is there from the start";
    for (char32_t c : {U'µ', U'→', U'ß', char32_t(0xE038), char32_t(0xFFFD)})
        ASSERT_FALSE(body->FindGlyphNoFallback(ImWchar(c))) << std::hex << unsigned(c);

    Harness warm;
    tessel_ui::Fonts& every = warm.ctx().fonts();
    // "中" is in no face: it shows U+FFFD, which then joins.
    const std::string text = "µs → 中 " + std::string(tessel_ui::icons::activity);
    const float wanted = every.layout(tessel_ui::TextJob::simple(text, FontId::proportional(13), {}))->size.x;

    std::vector<float> widths;
    std::string field = "Straße";
    auto body_frame = [&](tessel_ui::Ui& ui) {
        widths.push_back(ui.fonts().layout(tessel_ui::TextJob::simple(text, FontId::proportional(13), {}))->size.x);
        tessel_ui::widgets::text_input(ui, field, "", false, 200, false, false);
        ui.painter().glyph({20, 20}, 14, tessel_ui::icons::arrow_down, {});
        ui.fonts().font(FontId::monospace(12));
    };
    h.frame(body_frame);
    EXPECT_EQ(h.last_passes(), 2) << "the pass that asked for the code points is laid out again";
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_FLOAT_EQ(widths[1], wanted);
    body = fonts.font(FontId::proportional(13));
    for (char32_t c : {U'µ', U'→', U'ß', char32_t(0xE038), char32_t(0xFFFD)})
        EXPECT_TRUE(body->FindGlyphNoFallback(ImWchar(c))) << std::hex << unsigned(c);
    EXPECT_TRUE(fonts.scaled(theme::icons(14)).glyph(0xE042));
    EXPECT_FALSE(body->FindGlyphNoFallback(U'Σ')) << "nothing asked for it";
    ImFont* mono = fonts.font(FontId::monospace(12));
    EXPECT_FALSE(mono->FindGlyphNoFallback(U'µ')) << "only the family that drew it";
    EXPECT_FALSE(mono->FindGlyphNoFallback(0xFFFD)) << "nothing fell back in it";
    h.frame(body_frame);
    EXPECT_EQ(h.last_passes(), 1) << "a code point once added costs no further pass";
}

// A password field shows "*" for every character: what is typed there is never asked of the atlas,
// which would log each new code point of it.
TEST(FontGlyphs, APasswordsCharactersNeverJoinTheAtlas) {
    Harness h({.warm_fonts = false});
    std::string password = "pa\u00DF\u03A3";
    std::string plain = "\u00B5";
    const auto fields = [&](tessel_ui::Ui& ui) {
        tessel_ui::widgets::text_input(ui, password, "", false, 200, true, false);
        tessel_ui::widgets::text_input(ui, plain, "", false, 200, false, false);
    };
    h.frame(fields);
    h.frame(fields);
    ImFont* body = h.ctx().fonts().font(FontId::proportional(13));
    EXPECT_TRUE(body->FindGlyphNoFallback(U'\u00B5')) << "a plain field's text joins";
    EXPECT_TRUE(body->FindGlyphNoFallback(U'*'));
    for (char32_t c : {U'\u00DF', U'\u03A3'}) EXPECT_FALSE(body->FindGlyphNoFallback(ImWchar(c))) << std::hex << unsigned(c);
}

// The atlas reads the program's embedded faces where they are: ImGui copies a face it does not own
// for every size it is added at, which at start-up was most of the program's memory.
TEST(FontGlyphs, TheAtlasBorrowsTheEmbeddedFaces) {
    Harness& h = built();
    const ImFontAtlas* atlas = h.ctx().fonts().font(FontId::proportional(13))->ContainerAtlas;
    ASSERT_GT(atlas->ConfigData.Size, 10);
    const auto& faces = h.ctx().fonts().definitions().faces;
    for (const ImFontConfig& config : atlas->ConfigData) {
        const bool embedded_bytes = std::any_of(faces.begin(), faces.end(), [&](const auto& face) {
            return config.FontData == face.second.data();
        });
        EXPECT_TRUE(embedded_bytes) << config.Name;
        EXPECT_FALSE(config.FontDataOwnedByAtlas) << config.Name;
    }
}

// The fonts and glyphs of one atlas, and its pixels.
struct AtlasContents {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> alpha;
    std::size_t glyphs = 0;
};

AtlasContents contents(ImFontAtlas& atlas) {
    AtlasContents c;
    unsigned char* pixels = nullptr;
    atlas.GetTexDataAsAlpha8(&pixels, &c.width, &c.height);
    c.alpha.assign(pixels, pixels + std::size_t(c.width) * std::size_t(c.height));
    for (const ImFont* font : atlas.Fonts) c.glyphs += std::size_t(font->Glyphs.Size);
    return c;
}

// Puts FreeType's builder in the place of the harness's cache (which reads no outline when it has
// the atlas) while it lives.
struct FreeTypeBuilds {
    const ImFontBuilderIO* before = tessel_ui::font_builder();
    FreeTypeBuilds() { tessel_ui::set_font_builder(nullptr); }
    ~FreeTypeBuilds() { tessel_ui::set_font_builder(before); }
    FreeTypeBuilds(const FreeTypeBuilds&) = delete;
    FreeTypeBuilds& operator=(const FreeTypeBuilds&) = delete;
};

// After each build the embedded faces' pages are given back to the system, and the next build
// reads them again from the program's file. Round by round, glyphs and sizes join an atlas over the
// embedded faces and one over a copy of the faces in the heap: both come out the same, pixel for
// pixel.
TEST(FontGlyphs, ARebuildAfterTheFacesPagesWereGivenBackDrawsAsAFreshCopy) {
    struct Round {
        FontId font;
        std::string text;
    };
    const Round rounds[] = {
        {FontId::proportional(13), "Modbus"},
        {FontId::proportional(13), "µs → Straße"},
        {theme::semibold(15), "Σ ≤ ½"},
        {FontId::monospace(12), "0x1F → ü"},
        {theme::icons(14), std::string(tessel_ui::icons::activity) + std::string(tessel_ui::icons::arrow_down)},
        {theme::medium(12), "Grüße"},
    };
    const tessel_ui::FontDefinitions embedded_set = built().ctx().fonts().definitions();
    tessel_ui::FontDefinitions copied_set = embedded_set;
    std::vector<std::vector<std::uint8_t>> copies;
    copies.reserve(copied_set.faces.size());
    for (auto& [name, bytes] : copied_set.faces) {
        ASSERT_FALSE(embedded::face(name).empty()) << name << " is a face built into the program";
        bytes = copies.emplace_back(bytes.begin(), bytes.end());
    }

    FreeTypeBuilds freetype;
    ImFontAtlas embedded_atlas, copied_atlas;
    tessel_ui::Fonts from_program(&embedded_atlas), from_copy(&copied_atlas);
    from_program.set_definitions(embedded_set);
    from_copy.set_definitions(copied_set);
    std::size_t glyphs_before = 0;
    for (const Round& round : rounds) {
        for (tessel_ui::Fonts* fonts : {&from_program, &from_copy}) {
            fonts->font(round.font);
            fonts->need_glyphs(round.font, round.text);
            ASSERT_TRUE(fonts->needs_build()) << round.text;
            fonts->build();
        }
        const AtlasContents built_from_program = contents(embedded_atlas);
        const AtlasContents built_from_copy = contents(copied_atlas);
        EXPECT_GT(built_from_program.glyphs, glyphs_before) << round.text << ": the round adds glyphs";
        glyphs_before = built_from_program.glyphs;
        EXPECT_EQ(built_from_program.glyphs, built_from_copy.glyphs) << round.text;
        ASSERT_EQ(built_from_program.width, built_from_copy.width) << round.text;
        ASSERT_EQ(built_from_program.height, built_from_copy.height) << round.text;
        EXPECT_TRUE(built_from_program.alpha == built_from_copy.alpha) << round.text << ": the atlases' pixels differ";
    }
}

// The atlas keeps the coverage as rasterised: a gamma change (a theme change) asks for the texture
// again, which takes the gamma as it goes up, and leaves the atlas's pixels as the build made them.
TEST(FontGlyphs, AGammaChangeAsksForTheTextureAgainAndLeavesTheAtlasAsRasterised) {
    ImFontAtlas atlas;
    tessel_ui::Fonts fonts(&atlas);
    fonts.set_definitions(built().ctx().fonts().definitions());
    fonts.set_coverage_gamma(1.15f);
    EXPECT_FALSE(fonts.take_texture_changed()) << "nothing is built yet";
    EXPECT_FLOAT_EQ(fonts.texture_gamma(), 1) << "until the set is built, ImGui's own font goes up as it is";
    fonts.build();
    EXPECT_TRUE(fonts.take_texture_changed());
    EXPECT_FLOAT_EQ(fonts.texture_gamma(), 1.15f);
    const AtlasContents rasterised = contents(atlas);

    struct Change {
        float gamma;
        bool asks_for_the_texture;
        float goes_up_with;
    };
    const Change changes[] = {
        {1.2f, true, 1.2f},  // dark to light
        {1.2f, false, 1.2f},
        {1, true, 1},
        {0, false, 1},  // not a gamma: taken as 1
        {1.15f, true, 1.15f},
    };
    for (const Change& change : changes) {
        fonts.set_coverage_gamma(change.gamma);
        EXPECT_EQ(fonts.take_texture_changed(), change.asks_for_the_texture) << change.gamma;
        EXPECT_FALSE(fonts.take_texture_changed()) << change.gamma << ": asked for once";
        EXPECT_FLOAT_EQ(fonts.texture_gamma(), change.goes_up_with) << change.gamma;
        EXPECT_FALSE(fonts.needs_build()) << change.gamma << ": nothing is rasterised again";
        EXPECT_TRUE(contents(atlas).alpha == rasterised.alpha) << change.gamma << ": the atlas's pixels changed";
    }
}

TEST(FontMetrics, HiDpiRasterisesAtThePixelSize) {
    Harness h({.display = {800, 600}, .pixels_per_point = 2});
    h.frame([](tessel_ui::Ui&) {});
    tessel_ui::Fonts& fonts = h.ctx().fonts();
    ImFont* font = fonts.font(FontId::proportional(13));
    // The font holds twice the pixels; metrics in points stay those of scale 1.
    EXPECT_NEAR(font->FontSize, 2 * 13 * 1.21, 2.5);
    EXPECT_NEAR(fonts.metrics(FontId::proportional(13)).row_height, 13 * 1.21, 1.2);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
}

}  // namespace
