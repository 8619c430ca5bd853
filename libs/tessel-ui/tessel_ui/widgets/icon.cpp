/*
 * Paints one glyph by passing its arguments, reordered, to the painter's glyph call.
 */
#include <tessel_ui/widgets/icon.hpp>

namespace tessel_ui::widgets {

void paint_icon(const Painter& painter, std::string_view glyph, ImVec2 centre, float size, Colour colour) {
    painter.glyph(centre, size, glyph, colour);
}

}  // namespace tessel_ui::widgets
