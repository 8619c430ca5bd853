// A full-width strip of a view's bars (tab rows, toolbars, status lines): `height` high with a 1 px
// line in the border colour along its bottom; `body` draws in it, inset at the sides.
#pragma once

#include <tessel_ui/painter.hpp>
#include <tessel_ui/ui.hpp>

namespace opc_ui::views {

template <class Body>
void ruled_strip(tessel_ui::Ui& ui, float height, float left, float right, Body&& body) {
    const tessel_ui::Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    ui.child(tessel_ui::Rect{{area.min.x + left, area.min.y}, {area.max.x - right, area.max.y - 1}}, body);
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, ui.colours().border});
    ui.advance({area.width(), height});
}

}  // namespace opc_ui::views
