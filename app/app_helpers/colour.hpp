// Colours the shell derives from texts and kinds: a connection's or site's colour text, and a
// toast's accent.
#pragma once

#include <halvex/records.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvex {

// The grey for colour texts that do not parse.
inline constexpr std::uint32_t default_colour = 0xff6e7380;

// An opaque colour as 0xAARRGGBB from a colour text. Leading "#" characters are skipped and the rest
// read as a hexadecimal number (one leading "+" allowed); the text counts only when that succeeds
// and the whole text, "#" characters included, is exactly 7 bytes long. Any other text gives
// `default_colour`. "#3f8f46" gives 0xff3f8f46, "##3f8f4" gives 0xff03f8f4, "#fff" the default.
std::uint32_t parse_hex_colour(std::string_view text);

// The accent colour (0xAARRGGBB) of a toast of this kind in the dark or light theme: every tone but
// None has one; for None only the warning glyph (U+E193) gives one.
std::optional<std::uint32_t> toast_accent(Tone kind, bool dark, std::string_view icon);

}  // namespace halvex
