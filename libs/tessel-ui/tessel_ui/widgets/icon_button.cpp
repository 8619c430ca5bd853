/*
 * Allocates a square click target, paints the hover fill, glyph and focus ring on it while it is
 * visible, and passes the response through the tooltip before returning it.
 */
#include <tessel_ui/widgets/icon_button.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>

#include <string>

namespace tessel_ui::widgets {

Response icon_button(Ui& ui, std::string_view glyph, std::string_view tooltip, float side) {
    // The tooltip is joined to the glyph so that buttons sharing a glyph but not a tooltip get
    // different ids.
    std::string id(glyph);
    id += tooltip;
    Response r = ui.allocate({side, side}, Sense::Click, id);
    if (r.visible) {
        const theme::Colours& c = ui.colours();
        const Painter painter = ui.painter();
        const bool lit = r.hovered || r.pressed;
        if (lit) painter.rect_filled(r.rect, side <= 20 ? 4.0f : 6.0f, c.hover);
        const float size = side <= 20 ? 12.0f : side <= 24 ? 14.0f : 16.0f;
        painter.glyph(r.rect.centre(), size, glyph, lit ? c.text : c.text_secondary);
        if (r.has_focus) focus_ring(painter, r.rect, 6, c.accent);
    }
    return chrome::tooltip(r, tooltip, chrome::TooltipPlacement::below());
}

}  // namespace tessel_ui::widgets
