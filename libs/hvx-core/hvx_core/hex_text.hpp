// Bytes as hex text for people to read, the same in every view and protocol: "00 0F A0", and the
// bytes of hex that people paste.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::hex {

// Two upper-case hex digits per byte with `between` between bytes: one blank unless told (":" for
// certificate fingerprints, nothing for a packed form); empty for no bytes.
std::string spaced(std::span<const std::uint8_t> bytes, std::string_view between = " ");

// The bytes written in pasted hex: "0x"/"0X" prefixes count as separators, two digits in a row
// make a byte, any other character drops a lone pending digit. "0a,ff,1" -> 0A FF. Never fails.
std::vector<std::uint8_t> parse_pasted(std::string_view text);

}  // namespace hvx_core::hex
