// The keyboard focus ring every focusable widget draws around itself.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>

namespace tessel_ui::widgets {

// Only while focus is visible (chrome::focus_visible): a 2-point ring in `colour` outside the
// rectangle grown by 1 on every side, whose inner edge has the corner radius `radius` + 1. Returns
// whether it drew.
bool focus_ring(const Painter& painter, const Rect& rect, float radius, Colour colour);

}  // namespace tessel_ui::widgets
