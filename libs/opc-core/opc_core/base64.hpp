// Standard Base64 (RFC 4648 §4): "=" padding required, canonical encodings only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_core::base64 {

enum class Fault : std::uint8_t {
    BadSymbol,      // a byte outside the alphabet, or "=" where no padding may stand
    BadLastSymbol,  // the last symbol before the padding carries bits that no encoder sets
    BadLength,      // the text is not a whole number of four-symbol groups
    BadPadding,     // the last group has more padding than a group can carry
};

struct DecodeError {
    Fault fault;
    std::size_t offset;  // of the offending symbol; the text's length for length and padding faults
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

std::string encode(std::span<const std::uint8_t> bytes);

std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text);

}  // namespace opc_core::base64
