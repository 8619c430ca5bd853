// The faces of a font set opened with FreeType, for what must be known before the atlas is built:
// how tall a face sets per em, and whether it has a glyph for a code point (so a code point no face
// of a family has is known to show the fallback glyph). A face is opened when first asked about:
// opening one reads its tables, and faces no frame uses (italics, monospace on a first page) then
// cost no memory.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace tessel_ui {

class FaceTable {
public:
    FaceTable() = default;
    ~FaceTable();
    FaceTable(const FaceTable&) = delete;
    FaceTable& operator=(const FaceTable&) = delete;

    // Takes the faces (name -> the file's bytes, which must outlive the table); faces opened
    // before are closed. A face FreeType cannot read counts as absent.
    void open(const std::map<std::string, std::span<const std::uint8_t>, std::less<>>& faces);

    // (ascender - descender) / units per em: ImGui's FreeType builder sizes a face by that total
    // height, while a size in points here is the em size. 1 for a face not open.
    float height_per_em(std::string_view face) const;
    bool has_glyph(std::string_view face, char32_t code_point) const;

private:
    struct Entry {
        std::span<const std::uint8_t> bytes;
        FT_FaceRec_* face = nullptr;
        bool tried = false;  // opened, or found unreadable
    };
    void close();
    // The open face of that name, opened now when it was not yet; null when absent or unreadable.
    FT_FaceRec_* face(std::string_view name) const;

    mutable FT_LibraryRec_* library_ = nullptr;
    mutable bool library_tried_ = false;
    mutable std::map<std::string, Entry, std::less<>> faces_;
};

}  // namespace tessel_ui
