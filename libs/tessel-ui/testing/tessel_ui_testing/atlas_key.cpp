#include <tessel_ui_testing/atlas_key.hpp>

#include <tessel_ui_testing/atlas_font_index.hpp>
#include <tessel_ui_testing/content_hash.hpp>
#include <tessel_ui_testing/packed_bytes.hpp>

#include <imgui.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <span>
#include <utility>

namespace tessel_ui::testing {
namespace {

// The FreeType library this process rasterises with: an upgrade of the shared library changes the
// glyphs without a rebuild of the program.
std::string freetype_version() {
    static const std::string version = [] {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return std::string("unknown");
        FT_Int major = 0, minor = 0, patch = 0;
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }();
    return version;
}

// A range list's code points up to its terminating zero.
std::span<const ImWchar> range_list(const ImWchar* ranges) {
    std::size_t n = 0;
    while (ranges[n] != 0) ++n;
    return {ranges, n};
}

void put_vec2(PackedWriter& out, ImVec2 v) {
    out.put(v.x);
    out.put(v.y);
}

}  // namespace

std::optional<std::string> atlas_key(const ImFontAtlas& atlas) {
    PackedWriter out;
    out.put_text("tessel-ui font atlas");
    out.put(atlas_cache_format);
    out.put_text(IMGUI_VERSION);
    out.put_text(ImGui::GetVersion());  // the shared library's, which may differ from the header's
    out.put_text(freetype_version());
    out.put(std::uint32_t(sizeof(ImWchar)));
    out.put(std::uint32_t(sizeof(ImFontGlyph)));

    out.put(atlas.Flags);
    out.put(atlas.TexDesiredWidth);
    out.put(atlas.TexGlyphPadding);
    out.put(atlas.FontBuilderFlags);
    out.put(atlas.PackIdMouseCursors);
    out.put(atlas.PackIdLines);
    out.put(atlas.Fonts.Size);

    out.put(atlas.CustomRects.Size);
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
        if (r.Font != nullptr) return std::nullopt;  // its glyph joins a font after the build
        out.put(r.Width);
        out.put(r.Height);
        out.put(r.GlyphID);
        out.put(r.GlyphAdvanceX);
        put_vec2(out, r.GlyphOffset);
    }

    // Each face is hashed once, however many sizes use it.
    std::map<std::pair<const void*, int>, std::uint64_t> face_hashes;
    // With no ranges given, a font gets ImGui's default ones (a static table behind a member that
    // is not marked const).
    const ImWchar* default_ranges = const_cast<ImFontAtlas&>(atlas).GetGlyphRangesDefault();
    out.put(atlas.ConfigData.Size);
    for (const ImFontConfig& c : atlas.ConfigData) {
        const int font = atlas_font_index(atlas, c.DstFont);
        if (font < 0 || c.FontData == nullptr || c.FontDataSize <= 0) return std::nullopt;
        auto [face, added] = face_hashes.try_emplace({c.FontData, c.FontDataSize});
        if (added)
            face->second = content_hash({static_cast<const std::byte*>(c.FontData), std::size_t(c.FontDataSize)});
        out.put(face->second);
        out.put(c.FontDataSize);
        out.put(c.FontNo);
        out.put(c.SizePixels);
        out.put(c.OversampleH);
        out.put(c.OversampleV);
        out.put(c.PixelSnapH);
        put_vec2(out, c.GlyphExtraSpacing);
        put_vec2(out, c.GlyphOffset);
        out.put_run(range_list(c.GlyphRanges ? c.GlyphRanges : default_ranges));
        out.put(c.GlyphMinAdvanceX);
        out.put(c.GlyphMaxAdvanceX);
        out.put(c.MergeMode);
        out.put(c.FontBuilderFlags);
        out.put(c.RasterizerMultiply);
        out.put(c.EllipsisChar);
        out.put(font);
    }
    return out.take();
}

}  // namespace tessel_ui::testing
