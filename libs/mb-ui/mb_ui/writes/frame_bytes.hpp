// The two small routines the write views share: the word a typed register value becomes, and the
// text layout that shows a frame's bytes in hexadecimal with its unit id, function code and CRC
// told apart.
#pragma once

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mb_ui::writes {

// One register word: trimmed; "0x"/"0X" and hexadecimal digits up to FFFF (a "+" may follow the
// prefix), or a decimal integer from -32768 to 65535 (negative numbers give their two's complement).
std::optional<std::uint16_t> parse_word(std::string_view text);
// Every text of a block as words; none as soon as one fails.
std::optional<std::vector<std::uint16_t>> parse_words(std::span<const std::string> texts);

// Each byte as two upper-case hexadecimal digits, 6 points apart, in the monospace family at `size`:
// the unit id and the function code in their own colours, the last two bytes of a frame of three or
// more (the CRC) muted and underlined.
tessel_ui::TextJob highlight_job(std::span<const std::uint8_t> bytes, const tessel_ui::theme::Colours& colours, float size);

}  // namespace mb_ui::writes
