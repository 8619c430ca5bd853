// The square icon button of toolbars, tabs and grids: one glyph, a hover fill and a tooltip.
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace tessel_ui::widgets {

// `side` x `side` points (call sites use 24 and 28). The glyph is 12 points for sides up to 20, 14 up
// to 24, else 16. The id comes from the glyph and the tooltip.
Response icon_button(Ui& ui, std::string_view glyph, std::string_view tooltip, float side);

}  // namespace tessel_ui::widgets
