// The colour a connection row is painted in, from the colour text saved in its profile (the
// connection form's palette).
#pragma once

#include <cstdint>
#include <string_view>

namespace opc_ui::store {

// RGBA with red in the low byte and alpha 255.
constexpr std::uint32_t rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16 | 0xff000000u;
}

// The palette colour whose text equals `text` ignoring ASCII case; grey (#6e7380) otherwise.
std::uint32_t palette_color(std::string_view text);

}  // namespace opc_ui::store
