// Colour mixing for tints (the danger button's hover fill, status circles).
#pragma once

#include <tessel_ui/colour.hpp>

namespace tessel_ui::chrome {

// a x t + b x (1 - t) on each of the four bytes as they stand, rounded and clamped; the result is
// built from those channels as unmultiplied values (premultiplied again, as Colour::from_unmultiplied).
Colour mix(Colour a, Colour b, float t);

}  // namespace tessel_ui::chrome
