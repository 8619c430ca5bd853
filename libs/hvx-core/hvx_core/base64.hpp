// Standard Base64 (RFC 4648 §4: "+" and "/", padded with "="), strict on reading: padding must be
// canonical and the unused bits of the last symbol must be zero, so every byte string has exactly
// one accepted encoding.
#pragma once

#include <hvx_core/result.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::base64 {

std::string encode(std::span<const std::uint8_t> bytes);

enum class Fault : std::uint8_t {
    invalid_symbol,       // a byte outside the alphabet, or "=" where no padding may stand
    invalid_length,       // the last group holds a single symbol
    invalid_last_symbol,  // the last symbol carries bits that no encoder sets
    invalid_padding,      // the last group is not padded to four symbols
};

struct DecodeError {
    Fault fault = Fault::invalid_symbol;
    // The offending symbol; for a length fault the number of symbols read (where the missing one
    // would stand); for a padding fault the text's length.
    std::size_t offset = 0;
    std::uint8_t byte = 0;  // the offending byte of a symbol fault

    // "Invalid symbol {byte}, offset {offset}.", "Invalid input length: {offset}",
    // "Invalid last symbol {byte}, offset {offset}." or "Invalid padding".
    std::string text() const;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

std::expected<std::vector<std::uint8_t>, DecodeError> decode_detailed(std::string_view text);

// The same, the error as its text.
Result<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace hvx_core::base64
