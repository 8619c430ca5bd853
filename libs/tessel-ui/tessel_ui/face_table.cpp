/*
 * Keeps font bytes by name and opens them through face(), which both queries share; they turn its
 * null into 1 or false. The const queries fill mutable state, so calls must not overlap across
 * threads.
 */
#include <tessel_ui/face_table.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessel_ui {

FaceTable::~FaceTable() { close(); }

void FaceTable::close() {
    // Faces close before the library, because FT_Done_FreeType also frees any still open and their
    // handles would dangle.
    for (auto& [name, entry] : faces_)
        if (entry.face) FT_Done_Face(entry.face);
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
    library_tried_ = false;
}

void FaceTable::open(const std::map<std::string, std::span<const std::uint8_t>, std::less<>>& faces) {
    close();
    for (const auto& [name, bytes] : faces) faces_.emplace(name, Entry{bytes, nullptr, false});
}

FT_Face FaceTable::face(std::string_view name) const {
    auto it = faces_.find(name);
    if (it == faces_.end()) return nullptr;
    Entry& e = it->second;
    if (e.tried) return e.face;
    // Marked before the attempt, so a failure is remembered and not retried.
    e.tried = true;
    if (!library_tried_) {
        library_tried_ = true;
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    if (!library_ || e.bytes.empty()) return nullptr;
    FT_Face opened = nullptr;
    if (FT_New_Memory_Face(library_, e.bytes.data(), FT_Long(e.bytes.size()), 0, &opened) == 0) e.face = opened;
    return e.face;
}

float FaceTable::height_per_em(std::string_view name) const {
    const FT_Face f = face(name);
    if (!f) return 1;
    // The descender is normally negative, so subtracting adds it: 1900 and -500 over 2000 units
    // give 1.2.
    if (f->units_per_EM > 0 && f->ascender - f->descender > 0)
        return float(f->ascender - f->descender) / float(f->units_per_EM);
    return 1;
}

bool FaceTable::has_glyph(std::string_view name, char32_t code_point) const {
    const FT_Face f = face(name);
    return f && FT_Get_Char_Index(f, FT_ULong(code_point)) != 0;
}

}  // namespace tessel_ui
