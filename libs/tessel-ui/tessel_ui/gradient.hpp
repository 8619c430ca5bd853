// A rectangle filled with a colour that fades from its left edge to its right one.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>

namespace tessel_ui {

// Drawn where it is given (not snapped to pixels), through the painter's clip and opacity.
void fill_horizontal_gradient(const Painter& painter, const Rect& rect, Colour left, Colour right);

}  // namespace tessel_ui
