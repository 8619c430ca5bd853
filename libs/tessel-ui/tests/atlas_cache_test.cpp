// The harness's font atlas cache: an atlas restored from a file equals the one FreeType builds, in
// every field a frame reads; any input that changes the build misses; a damaged file is built again
// and rewritten; a cache that cannot be written or an atlas that cannot be restored leaves the build
// as FreeType made it.
#include <tessel_ui/embedded_fonts.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/atlas_cache.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessel_ui::FontId;
using tessel_ui::testing::atlas_cache_counts;
using tessel_ui::testing::AtlasCacheCounts;
using tessel_ui::testing::Harness;
using tessel_ui::testing::HarnessOptions;
namespace theme = tessel_ui::theme;

// Points the cache at a folder of the test's own for the test's length.
class CacheFolder {
public:
    // Reads the folder in force before the body replaces it, so that folders can nest: the damage
    // test makes a second one inside the first, and its end puts the first one's folder back. They
    // must therefore end in the reverse order of their making, as scopes do.
    CacheFolder() : previous_(tessel_ui::testing::atlas_cache_folder()) {
        // A folder one level down, so that a test can put files of its own beside the cache (see
        // `dir`) without `files` counting them.
        tessel_ui::testing::set_atlas_cache_folder(dir_.path() / "cache");
    }
    // The body runs before the members are destroyed, so the cache has been pointed away from
    // `dir_` by the time `dir_` goes. It also undoes a folder that the test itself set in between.
    ~CacheFolder() { tessel_ui::testing::set_atlas_cache_folder(previous_); }
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    fs::path path() const { return dir_.path() / "cache"; }
    const hvx_test::TempDir& dir() const { return dir_; }
    // Empty when the cache folder does not exist, which `directory_iterator` would answer with an
    // exception. The iteration order is unspecified, so the tests check that there is one file
    // before they take `[0]`.
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        if (fs::exists(path()))
            for (const auto& entry : fs::directory_iterator(path())) out.push_back(entry.path());
        return out;
    }

private:
    hvx_test::TempDir dir_;
    fs::path previous_;
};

// The counts since a point of the test.
struct CountsSince {
    // Read when the object is made, so the place of its declaration decides what counts: builds
    // before it are subtracted. A test that first fills the cache declares this afterwards and
    // starts from zero.
    AtlasCacheCounts start = atlas_cache_counts();
    AtlasCacheCounts now() const {
        const AtlasCacheCounts c = atlas_cache_counts();
        return {c.restored - start.restored, c.built - start.built, c.stored - start.stored};
    }
};

// ---- what a frame reads of an atlas, field by field ----

int index_in(const ImFontAtlas& atlas, const ImFontConfig* config) {
    // Two atlases keep their entries at different addresses, so pointers are compared as positions
    // in their own arrays. Null becomes -1, which no real entry has, so null equals only null.
    return config ? int(config - atlas.ConfigData.Data) : -1;
}
int index_in(const ImFont& font, const ImFontGlyph* glyph) { return glyph ? int(glyph - font.Glyphs.Data) : -1; }

template <class T>
std::vector<T> as_vector(const ImVector<T>& v) {
    // ImVector has no `==`; a std::vector compares by content, and GoogleTest can print it when a
    // check fails.
    return std::vector<T>(v.begin(), v.end());
}

bool same_glyph(const ImFontGlyph& a, const ImFontGlyph& b) {
    // Floats are compared exactly, with no tolerance: a restored value has to be the very one that
    // was built, since a tiny shift in a texture coordinate would already change what is drawn.
    return a.Colored == b.Colored && a.Visible == b.Visible && a.Codepoint == b.Codepoint && a.AdvanceX == b.AdvanceX &&
           a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1 && a.U0 == b.U0 && a.V0 == b.V0 && a.U1 == b.U1 &&
           a.V1 == b.V1;
}

// An ASSERT in here returns from this function alone; the calling test goes on with its next line.
// The function has to return void for ASSERT to compile.
void expect_same_font(const ImFontAtlas& atlas_a, const ImFont& a, const ImFontAtlas& atlas_b, const ImFont& b) {
    EXPECT_EQ(a.FontSize, b.FontSize);
    EXPECT_EQ(a.Ascent, b.Ascent);
    EXPECT_EQ(a.Descent, b.Descent);
    EXPECT_EQ(a.Scale, b.Scale);
    EXPECT_EQ(a.MetricsTotalSurface, b.MetricsTotalSurface);
    EXPECT_EQ(a.FallbackAdvanceX, b.FallbackAdvanceX);
    EXPECT_EQ(a.FallbackChar, b.FallbackChar);
    EXPECT_EQ(a.EllipsisChar, b.EllipsisChar);
    EXPECT_EQ(a.DotChar, b.DotChar);
    EXPECT_EQ(a.DirtyLookupTables, b.DirtyLookupTables);
    EXPECT_EQ(a.ConfigDataCount, b.ConfigDataCount);
    EXPECT_EQ(index_in(atlas_a, a.ConfigData), index_in(atlas_b, b.ConfigData));
    // Each font must point back to its own atlas. The two pointers rightly differ, so what is
    // compared is whether each one points home.
    EXPECT_EQ(a.ContainerAtlas == &atlas_a, b.ContainerAtlas == &atlas_b);
    EXPECT_EQ(index_in(a, a.FallbackGlyph), index_in(b, b.FallbackGlyph));
    EXPECT_EQ(std::memcmp(a.Used4kPagesMap, b.Used4kPagesMap, sizeof a.Used4kPagesMap), 0);
    EXPECT_EQ(as_vector(a.IndexAdvanceX), as_vector(b.IndexAdvanceX));
    EXPECT_EQ(as_vector(a.IndexLookup), as_vector(b.IndexLookup));
    // Fatal, because the loop below indexes both arrays with one counter and would run past the
    // end of the shorter.
    ASSERT_EQ(a.Glyphs.Size, b.Glyphs.Size);
    for (int i = 0; i < a.Glyphs.Size; ++i)
        ASSERT_TRUE(same_glyph(a.Glyphs[i], b.Glyphs[i])) << "glyph " << i << " of U+" << std::hex << a.Glyphs[i].Codepoint;
    // As text meets the font: every code point finds the same glyph with the same advance.
    for (unsigned c = 0; c <= IM_UNICODE_CODEPOINT_MAX; ++c) {
        // The loop counts in `unsigned` and narrows here. Where ImWchar has 16 bits, a counter of
        // that type would go from 0xFFFF back to 0 and the loop would never end.
        const ImWchar w = ImWchar(c);
        // FindGlyph answers a code point the font lacks with the fallback glyph, so gaps in the
        // ranges are compared as well. ASSERT stops at the first difference instead of reporting
        // thousands.
        ASSERT_EQ(index_in(a, a.FindGlyph(w)), index_in(b, b.FindGlyph(w))) << "U+" << std::hex << c;
        ASSERT_EQ(a.GetCharAdvance(w), b.GetCharAdvance(w)) << "U+" << std::hex << c;
    }
}

// Scalars are compared by value, buffers by content, and what points into an atlas by position,
// because two equal atlases share no addresses. Names and the input data of the font entries are
// not compared: they may differ between atlases that draw the same.
void expect_same_atlas(const ImFontAtlas& a, const ImFontAtlas& b) {
    EXPECT_EQ(a.TexReady, b.TexReady);
    EXPECT_EQ(a.TexID, b.TexID);
    EXPECT_EQ(a.TexPixelsUseColors, b.TexPixelsUseColors);
    EXPECT_EQ(a.TexPixelsRGBA32 == nullptr, b.TexPixelsRGBA32 == nullptr);
    // Width and height are fatal checks because the pixel comparison below reads width times
    // height bytes from both buffers; with unequal sizes it would read past the smaller one.
    ASSERT_EQ(a.TexWidth, b.TexWidth);
    ASSERT_EQ(a.TexHeight, b.TexHeight);
    EXPECT_EQ(a.TexUvScale.x, b.TexUvScale.x);
    EXPECT_EQ(a.TexUvScale.y, b.TexUvScale.y);
    EXPECT_EQ(a.TexUvWhitePixel.x, b.TexUvWhitePixel.x);
    EXPECT_EQ(a.TexUvWhitePixel.y, b.TexUvWhitePixel.y);
    // The bound is inclusive: the array has one entry for each line width from 0 up to and
    // including the maximum.
    for (int i = 0; i <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++i) {
        EXPECT_EQ(a.TexUvLines[i].x, b.TexUvLines[i].x) << "line " << i;
        EXPECT_EQ(a.TexUvLines[i].y, b.TexUvLines[i].y) << "line " << i;
        EXPECT_EQ(a.TexUvLines[i].z, b.TexUvLines[i].z) << "line " << i;
        EXPECT_EQ(a.TexUvLines[i].w, b.TexUvLines[i].w) << "line " << i;
    }
    // Both must hold their pixels before memcmp reads them, one byte for each pixel.
    ASSERT_NE(a.TexPixelsAlpha8, nullptr);
    ASSERT_NE(b.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(std::memcmp(a.TexPixelsAlpha8, b.TexPixelsAlpha8, std::size_t(a.TexWidth) * std::size_t(a.TexHeight)), 0)
        << "the pixels differ";
    EXPECT_EQ(a.PackIdMouseCursors, b.PackIdMouseCursors);
    EXPECT_EQ(a.PackIdLines, b.PackIdLines);
    ASSERT_EQ(a.CustomRects.Size, b.CustomRects.Size);
    for (int i = 0; i < a.CustomRects.Size; ++i) {
        EXPECT_EQ(a.CustomRects[i].X, b.CustomRects[i].X) << "rectangle " << i;
        EXPECT_EQ(a.CustomRects[i].Y, b.CustomRects[i].Y) << "rectangle " << i;
    }
    ASSERT_EQ(a.Fonts.Size, b.Fonts.Size);
    for (int i = 0; i < a.Fonts.Size; ++i) {
        // Adds the font's index to the failures reported from inside `expect_same_font`, which
        // does not know which font it was given.
        SCOPED_TRACE("font " + std::to_string(i));
        expect_same_font(a, *a.Fonts[i], b, *b.Fonts[i]);
    }
}

// ---- small atlases of a few fonts, built through the cache or by FreeType alone ----

// What the atlas is made of; each case changes one thing.
struct Inputs {
    const char* face = "DejaVuSans";
    float size = 13;
    // Pairs of first and last code point, both included, ended by a 0: Basic Latin, the upper half
    // of Latin-1, and the ellipsis as a range of one. Index 3 is the 0xFF that the
    // "range_contents" case lowers to 0xFE; this drops one letter and leaves the list as long as
    // before, so a cache that looked at the length alone would wrongly hit.
    std::vector<ImWchar> text_ranges{0x20, 0x7E, 0xA0, 0xFF, 0x2026, 0x2026, 0};
    ImFontConfig entry;  // the first font's settings (ranges, data and size aside)
    ImFontAtlasFlags atlas_flags = 0;
    unsigned builder_flags = ImGuiFreeTypeBuilderFlags_LightHinting;
    int padding = 1;
    int desired_width = 0;
    bool second_font = false;     // the icons as a font of their own instead of merged
    bool extra_rect = false;      // a custom rectangle for the program's own pixels
    bool glyph_rect = false;      // a custom rectangle that is a glyph of the first font
};

// A few of the icons, as ranges of one code point each.
std::vector<ImWchar> icon_ranges() {
    std::vector<ImWchar> r;
    // Inserts the code point twice, as the first and last of its own range: eight icons give 16
    // values, and the 0 after them makes 17. `used_code_points` must hold at least eight entries.
    for (std::size_t i = 0; i < 8; ++i) r.insert(r.end(), 2, ImWchar(tessel_ui::icons::used_code_points[i]));
    r.push_back(0);
    return r;
}

// `config` is taken by value, so the changes made here and by ImGui never reach the caller's
// Inputs. `ranges` is not copied by ImGui: the array must stay alive until the atlas has been
// built.
void add_face(ImFontAtlas& atlas, const char* face, float size, ImFontConfig config, const ImWchar* ranges) {
    const auto bytes = tessel_ui::embedded::face(face);
    config.FontDataOwnedByAtlas = false;  // ImGui takes a copy of its own: every build's faces lie elsewhere
    // The const_cast serves ImGui's signature; as the atlas works on its own copy, it neither
    // writes nor frees the embedded bytes.
    atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()), int(bytes.size()), size, &config, ranges);
}

class SmallAtlas {
public:
    // Everything happens in the constructor, since `in` may be a temporary. The atlas keeps a bare
    // pointer to `in.text_ranges`, good for the build below but not to be read later. `icons_` is
    // a member declared before `atlas_`, so it is filled first and outlives the atlas.
    SmallAtlas(const Inputs& in, const ImFontBuilderIO* builder) : icons_(icon_ranges()) {
        atlas_.Flags = in.atlas_flags;
        atlas_.FontBuilderFlags = in.builder_flags;
        atlas_.TexGlyphPadding = in.padding;
        atlas_.TexDesiredWidth = in.desired_width;
        atlas_.FontBuilderIO = builder;
        // The text face has to come first: merging the icons needs a font to merge into, and the
        // custom glyph below is added to `Fonts[0]`.
        add_face(atlas_, in.face, in.size, in.entry, in.text_ranges.data());
        // The icons get default settings of their own, so a case that changes `in.entry` touches
        // the text face alone, while `in.size` changes both.
        ImFontConfig icons;
        icons.MergeMode = !in.second_font;
        add_face(atlas_, "lucide", in.size, icons, icons_.data());
        if (in.extra_rect) atlas_.AddCustomRectRegular(20, 12);
        if (in.glyph_rect) atlas_.AddCustomRectFontGlyph(atlas_.Fonts[0], 0xE900, 10, 10, 11);
        atlas_.TexID = reinterpret_cast<ImTextureID>(std::uintptr_t(7));  // what the builder does with it shows
        // Kept for the tests to check, because GoogleTest's ASSERT macros cannot be used in a
        // constructor.
        built_ = atlas_.Build();
    }
    // A copy would be broken: the fonts point back to `atlas_` as their container, and the icons'
    // entry points into `icons_`.
    SmallAtlas(const SmallAtlas&) = delete;
    SmallAtlas& operator=(const SmallAtlas&) = delete;
    const ImFontAtlas& atlas() const { return atlas_; }
    bool built() const { return built_; }

private:
    std::vector<ImWchar> icons_;
    ImFontAtlas atlas_;
    bool built_ = false;
};

// Returning by value works although copying is deleted, because C++17 constructs the result
// directly in the caller's variable. This and `by_freetype` differ in the builder alone, so a
// difference between their atlases comes from the cache.
SmallAtlas through_cache(const Inputs& in) { return SmallAtlas(in, tessel_ui::testing::caching_font_builder()); }
SmallAtlas by_freetype(const Inputs& in) { return SmallAtlas(in, ImGuiFreeType::GetBuilderForFreeType()); }

// The first build stores, the next one with the same inputs (in another atlas, its faces copied
// elsewhere) restores, and both equal FreeType's own.
TEST(AtlasCache, ARestoredAtlasEqualsTheBuiltOne) {
    CacheFolder cache;
    const Inputs in;
    // The reference is built without the cache, and both cached atlases are compared with it.
    // Comparing them with each other would miss an error that storing and restoring have in
    // common.
    const SmallAtlas fresh = by_freetype(in);
    ASSERT_TRUE(fresh.built());
    CountsSince counts;
    const SmallAtlas first = through_cache(in);
    ASSERT_TRUE(first.built());
    EXPECT_EQ(counts.now().built, 1);
    EXPECT_EQ(counts.now().stored, 1);
    EXPECT_EQ(cache.files().size(), 1u);
    const SmallAtlas second = through_cache(in);
    ASSERT_TRUE(second.built());
    EXPECT_EQ(counts.now().restored, 1);
    // Still 1, from the first build: the second atlas was restored without another run of the
    // builder.
    EXPECT_EQ(counts.now().built, 1);
    {
        SCOPED_TRACE("built through the cache");
        expect_same_atlas(first.atlas(), fresh.atlas());
    }
    {
        SCOPED_TRACE("restored from the cache");
        expect_same_atlas(second.atlas(), fresh.atlas());
    }
    // The comparisons above would also pass if the icon were missing from both atlases, so its
    // presence is checked by itself, without the fallback glyph standing in for it.
    EXPECT_NE(second.atlas().Fonts[0]->FindGlyphNoFallback(ImWchar(tessel_ui::icons::used_code_points[0])), nullptr);
}

struct InputCase {
    const char* name;
    // Gets the default Inputs and changes them in place. The lambdas below capture nothing, so
    // they convert to this plain function pointer.
    void (*change)(Inputs&);
    bool hits;  // the changed atlas is the stored one: the change decides nothing of the build
};

const InputCase input_cases[] = {
    {"entry_name_only", [](Inputs& in) { std::snprintf(in.entry.Name, sizeof in.entry.Name, "another name"); }, true},
    {"size", [](Inputs& in) { in.size = 14; }, false},
    {"face", [](Inputs& in) { in.face = "Inter-Regular"; }, false},
    {"range_contents", [](Inputs& in) { in.text_ranges[3] = 0xFE; }, false},
    {"oversampling", [](Inputs& in) { in.entry.OversampleH = 1; }, false},
    {"pixel_snap", [](Inputs& in) { in.entry.PixelSnapH = true; }, false},
    {"extra_spacing", [](Inputs& in) { in.entry.GlyphExtraSpacing.x = 1; }, false},
    {"glyph_offset", [](Inputs& in) { in.entry.GlyphOffset.y = 1; }, false},
    {"min_advance", [](Inputs& in) { in.entry.GlyphMinAdvanceX = 9; }, false},
    {"entry_builder_flags", [](Inputs& in) { in.entry.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Bold; }, false},
    {"atlas_builder_flags", [](Inputs& in) { in.builder_flags = ImGuiFreeTypeBuilderFlags_NoHinting; }, false},
    {"brightness", [](Inputs& in) { in.entry.RasterizerMultiply = 1.5f; }, false},
    {"ellipsis", [](Inputs& in) { in.entry.EllipsisChar = '.'; }, false},
    {"atlas_flags", [](Inputs& in) { in.atlas_flags = ImFontAtlasFlags_NoBakedLines; }, false},
    {"glyph_padding", [](Inputs& in) { in.padding = 2; }, false},
    {"desired_width", [](Inputs& in) { in.desired_width = 2048; }, false},
    {"custom_rect", [](Inputs& in) { in.extra_rect = true; }, false},
    {"icons_in_a_font_of_their_own", [](Inputs& in) { in.second_font = true; }, false},
};

// GoogleTest finds this through the parameter's namespace and shows the case's name in its
// messages; otherwise it would print the raw bytes of the struct, pointers included.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class AtlasCacheInputs : public testing::TestWithParam<InputCase> {};

// An atlas with one input changed misses (unless the input decides nothing of the build), builds
// what FreeType builds, and is restored from then on.
TEST_P(AtlasCacheInputs, OnlyWhatDecidesTheBuildMisses) {
    const InputCase& c = GetParam();
    CacheFolder cache;
    // Puts the default atlas into the cache, so that the changed one has something it could be
    // mistaken for.
    const SmallAtlas stored = through_cache(Inputs{});
    ASSERT_TRUE(stored.built());
    Inputs changed;
    c.change(changed);
    const SmallAtlas fresh = by_freetype(changed);
    ASSERT_TRUE(fresh.built());
    CountsSince counts;
    const SmallAtlas first = through_cache(changed);
    EXPECT_EQ(counts.now().restored, c.hits ? 1 : 0);
    // For a case that hits, this compares an atlas stored under the default inputs with one
    // FreeType built from the changed inputs, which shows that the change really has no effect on
    // the build.
    expect_same_atlas(first.atlas(), fresh.atlas());
    const SmallAtlas again = through_cache(changed);
    // The count runs on from the first build: a hit gives 1 + 1 = 2, a miss 0 + 1 = 1.
    EXPECT_EQ(counts.now().restored, c.hits ? 2 : 1) << "the changed atlas is cached too";
    expect_same_atlas(again.atlas(), fresh.atlas());
    // A miss adds a file beside the default atlas's and does not replace it.
    EXPECT_EQ(cache.files().size(), c.hits ? 1u : 2u);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, AtlasCacheInputs, testing::ValuesIn(input_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- damaged files ----

struct DamageCase {
    const char* name;
    // Edits the bytes of a good file in place. `other_atlas` is the complete file of a different
    // atlas, which the last case puts in place of the right one.
    void (*damage)(std::string& file, const std::string& other_atlas);
};

// XOR with a non-zero mask is sure to change the byte it meets. The fixed offsets need a file of
// at least 100 bytes. The last case differs in kind: its file is whole and undamaged, so a check
// of the file against itself would accept it, and it must be turned down for describing other
// inputs.
const DamageCase damage_cases[] = {
    {"empty", [](std::string& f, const std::string&) { f.clear(); }},
    {"cut_in_the_header", [](std::string& f, const std::string&) { f.resize(20); }},
    {"cut_in_the_key", [](std::string& f, const std::string&) { f.resize(60); }},
    {"last_pixel_missing", [](std::string& f, const std::string&) { f.pop_back(); }},
    {"a_byte_too_many", [](std::string& f, const std::string&) { f.push_back('\0'); }},
    {"a_pixel_changed", [](std::string& f, const std::string&) { f[f.size() - 100] ^= 0x10; }},
    {"a_byte_in_the_middle_changed", [](std::string& f, const std::string&) { f[f.size() / 2] ^= 0x01; }},
    {"other_magic", [](std::string& f, const std::string&) { f[0] ^= 0x20; }},
    {"other_format", [](std::string& f, const std::string&) { ++f[8]; }},
    {"another_atlas_under_its_name", [](std::string& f, const std::string& other) { f = other; }},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class AtlasCacheDamage : public testing::TestWithParam<DamageCase> {};

// A damaged file misses: the atlas is built, equals FreeType's, and its file is written again.
TEST_P(AtlasCacheDamage, ADamagedFileIsBuiltAgain) {
    CacheFolder cache;
    Inputs other_inputs;
    other_inputs.size = 15;
    std::string other;
    {
        // Takes the place of `cache` for this block, so the other atlas is stored elsewhere and
        // `cache` ends up with a single file. The bytes are read before the block ends and the
        // folder with it.
        CacheFolder elsewhere;
        ASSERT_TRUE(through_cache(other_inputs).built());
        ASSERT_EQ(elsewhere.files().size(), 1u);
        other = hvx_core::read_file(elsewhere.files()[0]).value();
    }
    const Inputs in;
    ASSERT_TRUE(through_cache(in).built());
    ASSERT_EQ(cache.files().size(), 1u);
    const fs::path file = cache.files()[0];
    std::string bytes = hvx_core::read_file(file).value();
    GetParam().damage(bytes, other);
    // Written back under the same name, where the cache will look for these inputs.
    ASSERT_TRUE(hvx_core::write_atomic(file, bytes));

    const SmallAtlas fresh = by_freetype(in);
    // Made after the set-up, so the build that first stored the file is not counted.
    CountsSince counts;
    const SmallAtlas rebuilt = through_cache(in);
    ASSERT_TRUE(rebuilt.built());
    EXPECT_EQ(counts.now().restored, 0);
    EXPECT_EQ(counts.now().built, 1);
    EXPECT_EQ(counts.now().stored, 1);
    expect_same_atlas(rebuilt.atlas(), fresh.atlas());
    const SmallAtlas restored = through_cache(in);
    // Goes from 0 to 1: the rewritten file is not merely there but is accepted and restored.
    EXPECT_EQ(counts.now().restored, 1) << "the file was written again";
    expect_same_atlas(restored.atlas(), fresh.atlas());
}

INSTANTIATE_TEST_SUITE_P(Files, AtlasCacheDamage, testing::ValuesIn(damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cache folder that cannot be made (a file stands in its way) and an atlas whose custom glyph
// joins a font after the build: both are built by FreeType alone, stored nowhere, as FreeType
// builds them.
TEST(AtlasCache, WhatCannotBeCachedIsBuiltAsItIs) {
    CacheFolder cache;
    Inputs glyph_rect;
    glyph_rect.glyph_rect = true;
    {
        // In a block of its own, so that the second half of the test starts with fresh counts
        // under the same name.
        CountsSince counts;
        const SmallAtlas built = through_cache(glyph_rect);
        ASSERT_TRUE(built.built());
        EXPECT_EQ(counts.now().built, 1);
        EXPECT_EQ(counts.now().stored, 0);
        EXPECT_TRUE(cache.files().empty());
        // The temporary reference atlas lives to the end of this statement, long enough for the
        // comparison.
        expect_same_atlas(built.atlas(), by_freetype(glyph_rect).atlas());
        EXPECT_NE(built.atlas().Fonts[0]->FindGlyphNoFallback(0xE900), nullptr);
    }
    ASSERT_TRUE(hvx_core::write_atomic(cache.dir() / "in-the-way", std::string_view("a file")));
    // A regular file is the parent in this path, so the folder cannot be created. `cache.files()`
    // still looks at the old folder, which is why the checks below go by the counts.
    tessel_ui::testing::set_atlas_cache_folder(cache.dir() / "in-the-way" / "cache");
    CountsSince counts;
    const SmallAtlas built = through_cache(Inputs{});
    ASSERT_TRUE(built.built());
    EXPECT_EQ(counts.now().built, 1);
    EXPECT_EQ(counts.now().stored, 0);
    expect_same_atlas(built.atlas(), by_freetype(Inputs{}).atlas());
}

// ---- through the harness ----

ImFontAtlas& atlas_of(Harness& h) {
    ImFontAtlas* atlas = nullptr;
    // Running a frame makes this harness's ImGui context the current one; with two harnesses
    // alive, GetIO would otherwise answer for whichever was current. The frame also replaces the
    // harness's last draw data, so call this before drawing what is to be compared. The reference
    // is good as long as the harness lives.
    h.frame([&](tessel_ui::Ui&) { atlas = ImGui::GetIO().Fonts; });
    return *atlas;
}

// Text in each family, with letters beyond Latin-1, a symbol and an icon.
void draw_texts(tessel_ui::Ui& ui) {
    const tessel_ui::Painter painter = ui.painter();
    // Room for the longest UTF-8 sequence, four bytes, and the terminating zero.
    char icon[5];
    ImTextCharToUtf8(icon, unsigned(tessel_ui::icons::used_code_points[3]));
    const std::string text = std::string("Wert: 0x1F \u00e9\u0161\u03a9 \u2026 \u2192 ") + icon;
    // Seven fonts in rows 30 points apart, from y = 10 to y = 190. The harness test reads back the
    // area down to y = 40, which holds the first row.
    float y = 10;
    for (FontId id : {FontId::proportional(13), FontId::monospace(12), theme::semibold(15), theme::medium(11),
                      theme::mono_medium(12.5f), theme::icons(14), FontId{12, tessel_ui::FontFamily::ProportionalItalic}}) {
        painter.text({10, y}, id, ui.colours().text, text);
        y += 30;
    }
}

struct Vertex {
    float x, y, u, v;
    ImU32 col;
    // ImDrawVert has no `==` of its own; this one compares all five fields exactly.
    bool operator==(const Vertex&) const = default;
};

// Copies the vertices out, because ImGui's draw data is good only until the context's next frame.
// Empty when there is no draw data.
std::vector<Vertex> drawn(const Harness& h) {
    std::vector<Vertex> out;
    const ImDrawData* data = h.draw_data();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
    return out;
}

// A harness whose atlases come from the files another harness left draws the same glyphs at the
// same places, from the same texture.
TEST(AtlasCacheHarness, ARestoredHarnessDrawsTheSame) {
    // Has to come before the harnesses: a harness builds or restores its atlas in its constructor,
    // which runs a first frame.
    CacheFolder cache;
    CountsSince counts;
    Harness built;
    EXPECT_EQ(counts.now().restored, 0);
    // At least one, not exactly one: how many atlases a harness goes through is not this test's
    // concern, so the check further down compares with `after_first`.
    EXPECT_GE(counts.now().stored, 1);
    const AtlasCacheCounts after_first = counts.now();
    Harness restored;
    EXPECT_EQ(counts.now().built, after_first.built) << "nothing rasterised";
    EXPECT_GE(counts.now().restored, 1);

    expect_same_atlas(atlas_of(restored), atlas_of(built));
    built.frame(draw_texts);
    restored.frame(draw_texts);
    const std::vector<Vertex> a = drawn(built), b = drawn(restored);
    // Keeps two nearly empty frames from passing as equal. The text has 15 glyphs besides its
    // spaces; at four vertices each, in seven rows, that makes 420 when all are visible.
    EXPECT_GT(a.size(), 300u) << "the texts were drawn";
    // A plain truth check, so that a failure does not print two long lists of vertices.
    EXPECT_TRUE(a == b) << "the frames differ";
    EXPECT_EQ(built.text_in(tessel_ui::Rect({0, 0}, {600, 40})), restored.text_in(tessel_ui::Rect({0, 0}, {600, 40})));
}

struct HarnessCase {
    const char* name;
    HarnessOptions options;
    // True when the harness with these options finds its atlas among the files that a default
    // harness stored.
    bool hits;
};

HarnessOptions small_display() {
    HarnessOptions o;
    o.display = {640, 400};
    return o;
}
HarnessOptions hidpi() {
    HarnessOptions o;
    o.pixels_per_point = 2;
    return o;
}

const HarnessCase harness_cases[] = {
    {"another_display_same_fonts", small_display(), true},
    {"two_pixels_per_point", hidpi(), false},
};

void PrintTo(const HarnessCase& c, std::ostream* os) { *os << c.name; }

class AtlasCacheHarnessOptions : public testing::TestWithParam<HarnessCase> {};

TEST_P(AtlasCacheHarnessOptions, OnlyWhatChangesTheFontsMisses) {
    const HarnessCase& c = GetParam();
    CacheFolder cache;
    // Fills the cache with the default options: one pixel per point and a 1280 by 800 display.
    Harness first;
    CountsSince counts;
    Harness h(c.options);
    if (c.hits) {
        EXPECT_EQ(counts.now().built, 0);
        expect_same_atlas(atlas_of(h), atlas_of(first));
    } else {
        EXPECT_GE(counts.now().built, 1);
        // Exact equality holds for floats here, since doubling one loses no digits.
        EXPECT_EQ(atlas_of(h).Fonts[0]->FontSize, 2 * atlas_of(first).Fonts[0]->FontSize)
            << "the body text rasterised at twice its size";
    }
}

INSTANTIATE_TEST_SUITE_P(Options, AtlasCacheHarnessOptions, testing::ValuesIn(harness_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
