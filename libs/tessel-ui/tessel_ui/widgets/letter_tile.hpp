// The letter tile: a coloured square with a connection's or protocol's initials, as the navigation
// tree, the palette, the welcome page and the connection chooser show them.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>

#include <cstdint>
#include <string_view>

namespace tessel_ui::widgets {

// Variant 0: corner radius 4, text in "inter-semibold" 9; variant 1 (the 14 x 14 connection chips):
// radius 3, text 7.5; variant 2: radius 2, no text. The text is centred, in #15161a on any fill.
void letter_tile(const Painter& painter, const Rect& rect, Colour fill, std::string_view text, std::uint8_t variant);

}  // namespace tessel_ui::widgets
