#include <tessel_ui/widgets/focus_ring.hpp>

#include <tessel_ui/chrome/focus_visible.hpp>

namespace tessel_ui::widgets {

bool focus_ring(const Painter& painter, const Rect& rect, float radius, Colour colour) {
    if (!chrome::focus_visible(painter.ctx()).value_or(false)) return false;
    // The painter strokes inside its rectangle: a 2-point band inside rect + 3 lies outside rect + 1.
    constexpr float width = 2;
    painter.rect_stroke(rect.expand(1 + width), radius + 1 + width, {width, colour});
    return true;
}

}  // namespace tessel_ui::widgets
