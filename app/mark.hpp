// The application's mark, painted from a texture made once per toolkit context, and the muted
// caption of the shell's hints.
#pragma once

#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace halvex {

inline constexpr int mark_side = 128;

// The stored mark: 128 x 128 pixels, red, green, blue, alpha each, rows from the top, alpha not
// premultiplied (65,536 bytes).
std::span<const std::uint8_t> mark_pixels();

// The toolkit's premultiplied form of straight RGBA pixels: alpha 0 becomes all zeros, alpha 255
// keeps the pixel, otherwise each colour channel becomes round(c * a / 255).
std::vector<std::uint8_t> premultiply_pixels(std::span<const std::uint8_t> rgba);

// Paints the whole mark into `rect` (stretched to its shape, without tint). The texture
// "halvex-mark" is loaded on the first call and kept in the context's widget memory.
void paint_mark(const tessel_ui::Painter& painter, const tessel_ui::Rect& rect);

}  // namespace halvex
