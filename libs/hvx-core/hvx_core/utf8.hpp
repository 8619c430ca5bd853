// UTF-8 text helpers shared by every module.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hvx_core::utf8 {

// One step through UTF-8: the scalar value at a byte offset and the bytes it takes. A byte that
// does not start a well-formed sequence is a step of one byte of its own, with `valid` false and
// that byte as `value`.
struct Scalar {
    char32_t value = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The step at byte `at`, which must be below text.size().
Scalar scalar_at(std::string_view text, std::size_t at);

// Appends the UTF-8 form of the scalar value `c` to `out`.
void append(std::string& out, char32_t c);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid(std::string_view text);

// The offset of the first byte that does not begin a well-formed sequence; nullopt when `text` is
// well-formed.
std::optional<std::size_t> first_invalid(std::string_view text);

// The first `max_scalars` Unicode scalar values of `text`, never splitting a character. Bytes that
// are not well-formed UTF-8 count as one value each.
std::string_view take_scalars(std::string_view text, std::size_t max_scalars);

// At most `max_bytes` bytes of `text`, cut before a character that would cross the limit (steps
// back over continuation bytes only, so it never splits a well-formed character).
std::string_view take_bytes(std::string_view text, std::size_t max_bytes);

// `text` with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed subpart
// (Unicode §3.9, "U+FFFD Substitution of Maximal Subparts"): a sequence cut short is one
// replacement, a byte that cannot begin or continue one is one each.
std::string lossy(std::string_view text);

}  // namespace hvx_core::utf8
