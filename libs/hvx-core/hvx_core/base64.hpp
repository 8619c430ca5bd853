// Standard Base64 (RFC 4648 §4: "+" and "/", padded with "="), strict on reading: padding must be
// canonical and the unused bits of the last symbol must be zero, so every byte string has exactly
// one accepted encoding.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::base64 {

std::string encode(std::span<const std::uint8_t> bytes);

// The bytes, or one of: "Invalid symbol {byte}, offset {index}.", "Invalid input length: {n}",
// "Invalid last symbol {byte}, offset {index}." or "Invalid padding".
Result<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace hvx_core::base64
