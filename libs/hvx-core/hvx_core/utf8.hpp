// UTF-8 text helpers shared by every module.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace hvx_core::utf8 {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid(std::string_view text);

// The offset of the first byte that does not begin a well-formed sequence; nullopt when `text` is
// well-formed.
std::optional<std::size_t> first_invalid(std::string_view text);

// The first `max_scalars` Unicode scalar values of `text`, never splitting a character. Bytes that
// are not well-formed UTF-8 count as one value each.
std::string_view take_scalars(std::string_view text, std::size_t max_scalars);

}  // namespace hvx_core::utf8
