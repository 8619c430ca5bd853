// One icon glyph painted by itself.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>

#include <string_view>

namespace tessel_ui::widgets {

// The glyph in "icons" at `size` points, centred on `centre`, in `colour`.
void paint_icon(const Painter& painter, std::string_view glyph, ImVec2 centre, float size, Colour colour);

}  // namespace tessel_ui::widgets
