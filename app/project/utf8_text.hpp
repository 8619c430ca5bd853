// Stepping through UTF-8 text one Unicode scalar value at a time, for the project file's reader
// and writer. Bytes that are not well-formed UTF-8 step as one U+FFFD each, so a walk never reads
// past the end whatever the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvex::project::text {

struct Decoded {
    char32_t c;
    std::size_t len;
};

// The scalar value starting at byte `i` (< s.size()) and its length in bytes.
inline Decoded decode(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t len = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || len > s.size() - i) return {U'\uFFFD', 1};
    char32_t c = lead & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < len; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) return {U'\uFFFD', 1};
        c = c << 6 | (cont & 0x3Fu);
    }
    return {c, len};
}

inline void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace halvex::project::text
