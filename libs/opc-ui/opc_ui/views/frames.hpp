// The plain frames the views lay their content out in: the inset, a frame without fill or border
// whose body is drawn inside margins, the frame taking the body's height plus the margins in the
// parent's layout; and what the views' bars (tab rows, toolbars, status lines) are made of: the
// ruled strip they are drawn in and the toolbar's toggle button.
#pragma once

#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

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

// The full-width strip of a bar, `height` high with a 1 px line in the border colour along its
// bottom, with `body` drawn in it inset at the sides.
template <class Body>
void ruled_strip(tessel_ui::Ui& ui, float height, float left, float right, Body&& body) {
    const tessel_ui::Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    ui.child(tessel_ui::Rect{{area.min.x + left, area.min.y}, {area.max.x - right, area.max.y - 1}}, body);
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, ui.colours().border});
    ui.advance({area.width(), height});
}

// A toolbar's quiet button that shows whether its mode is on (the trace list's "Problems only" and
// Pause, the alarms view's event filter and ConditionRefresh).
inline tessel_ui::widgets::ButtonSpec toolbar_toggle(std::string_view icon, std::string_view label, bool on) {
    tessel_ui::widgets::ButtonSpec look;
    look.icon = icon;
    look.label = label;
    look.kind = tessel_ui::widgets::ButtonKind::Quiet;
    look.active = on;
    return look;
}

}  // namespace opc_ui::views
