#include <tessel_ui/face_table.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessel_ui {

FaceTable::~FaceTable() { close(); }

void FaceTable::close() {
    for (auto& [name, face] : faces_) FT_Done_Face(face);
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
}

void FaceTable::open(const std::map<std::string, std::span<const std::uint8_t>, std::less<>>& faces) {
    close();
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    for (const auto& [name, bytes] : faces) {
        FT_Face face = nullptr;
        if (!bytes.empty() && FT_New_Memory_Face(library_, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0)
            faces_.emplace(name, face);
    }
}

float FaceTable::height_per_em(std::string_view face) const {
    auto it = faces_.find(face);
    if (it == faces_.end()) return 1;
    const FT_Face f = it->second;
    if (f->units_per_EM > 0 && f->ascender - f->descender > 0)
        return float(f->ascender - f->descender) / float(f->units_per_EM);
    return 1;
}

bool FaceTable::has_glyph(std::string_view face, char32_t code_point) const {
    auto it = faces_.find(face);
    return it != faces_.end() && FT_Get_Char_Index(it->second, FT_ULong(code_point)) != 0;
}

}  // namespace tessel_ui
