// Text on one row, cut with "…" where it does not fit.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/text.hpp>

#include <string_view>

namespace tessel_ui::widgets {

// One section in `font` and `colour`, wrapped at max(`width`, 0) anywhere, at most one row.
GalleyRef one_line(Fonts& fonts, std::string_view text, FontId font, Colour colour, float width);

}  // namespace tessel_ui::widgets
