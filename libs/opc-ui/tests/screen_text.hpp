// What the harness reads of a line, as the tests compare it.
#pragma once

#include <string>
#include <string_view>

namespace opc_ui_test {

// The text without icon glyphs (the icon font's private-use code points, three bytes from 0xEE on).
inline std::string without_glyphs(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xEE && i + 2 < text.size()) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The text without blanks and without icon glyphs: what the harness reads of a line.
inline std::string squeezed(std::string_view text) {
    std::string out = without_glyphs(text);
    std::erase(out, ' ');
    return out;
}

}  // namespace opc_ui_test
