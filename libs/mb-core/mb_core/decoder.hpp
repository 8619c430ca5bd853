// Hex text as people paste it from logs, terminals and other tools, and back.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_core::decoder {

// "01 03 00 6B", "0x01,0x03", "01:03:00:6b" or "0103006B" into bytes. Blanks, tabs, line breaks,
// form feeds and , - : ; _ separate; "0x" and "0X" are skipped wherever they stand. The error names
// the first other character and its position in characters from 1, or an odd number of digits.
hvx_core::Result<std::vector<std::uint8_t>> parse_hex(std::string_view text);

// "01 AB": two upper-case digits per byte, one blank between bytes.
std::string hex_string(std::span<const std::uint8_t> bytes);

// The first two bytes as a big-endian word; a missing byte counts as 0.
std::uint16_t be_word(std::span<const std::uint8_t> bytes);

}  // namespace mb_core::decoder
