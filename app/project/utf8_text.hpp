// Stepping through UTF-8 text one Unicode scalar value at a time, for the project file's reader
// and writer. Bytes that are not well-formed UTF-8 step as one U+FFFD each, so a walk never reads
// past the end whatever the input.
#pragma once

#include <hvx_core/utf8.hpp>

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
    const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(s, i);
    return step.valid ? Decoded{step.value, step.length} : Decoded{U'\uFFFD', 1};
}

inline void encode(char32_t c, std::string& out) { hvx_core::utf8::append(out, c); }

}  // namespace halvex::project::text
