// A frame without fill or border: its body drawn inside margins, the frame taking the body's height
// plus the margins in the parent's layout.
#pragma once

#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <algorithm>
#include <cmath>

namespace opc_ui::views {

struct Insets {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// A length rounded to a 32nd of a pixel, the step a layout advances by.
inline float to_32nds(float v) { return std::round(v * 32) / 32; }

// Tall enough for any body; the parent's clip rectangle still bounds what is drawn.
inline constexpr float inset_body_room = 1e6f;

template <class Body>
void inset(tessel_ui::Ui& ui, const Insets& in, Body&& body) {
    const float width = ui.available_width();
    const ImVec2 at = ui.cursor();
    const tessel_ui::Rect area = tessel_ui::Rect::from_min_size(
        {at.x + in.left, at.y + in.top}, {std::max(0.0f, width - in.left - in.right), inset_body_room});
    float used = 0;
    ui.child(area, [&](tessel_ui::Ui& inner) {
        body(inner);
        used = std::max(0.0f, inner.min_rect().max.y - area.min.y);
    });
    ui.advance({width, in.top + used + in.bottom});
}

}  // namespace opc_ui::views
