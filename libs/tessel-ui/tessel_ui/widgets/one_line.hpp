// Text on one row: cut with "…" where it does not fit, or painted whole at exactly its own size.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace tessel_ui::widgets {

// One section in `font` and `colour`, wrapped at max(`width`, 0) anywhere, at most one row.
GalleyRef one_line(Fonts& fonts, std::string_view text, FontId font, Colour colour, float width);

// Lays `text` out on one row, never wrapped or cut, allocates exactly its size (hover only: it
// never takes a click or a drag) and paints it there. Returns the allocated item.
Response paint_text(Ui& ui, std::string_view text, FontId font, Colour colour);

}  // namespace tessel_ui::widgets
