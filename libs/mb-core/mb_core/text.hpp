// Small text helpers of the codec: Unicode white space and stepping through UTF-8.
#pragma once

#include <hvx_core/utf8.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace mb_core::text {

// One step through UTF-8: the scalar value at the front and the bytes it takes. A byte that does
// not start a well-formed sequence is one step of its own, with `valid` false; an empty text is a
// step of one byte, not valid.
using Scalar = hvx_core::utf8::Scalar;
inline Scalar next_scalar(std::string_view text) { return text.empty() ? Scalar{} : hvx_core::utf8::scalar_at(text, 0); }

// Unicode White_Space, as Rust's and ICU's definitions have it (U+0009..000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000..200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c);

// `text` without white space at either end.
std::string_view trim(std::string_view text);

// The runs of `text` between white space.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace mb_core::text
