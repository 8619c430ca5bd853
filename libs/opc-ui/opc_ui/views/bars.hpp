// What the views' bars (tab rows, toolbars, status lines) are made of: the full-width strip they
// are drawn in, `height` high with a 1 px line in the border colour along its bottom, with `body`
// drawn in it inset at the sides; and a toolbar's quiet button that shows whether its mode is on
// (the trace list's "Problems only" and Pause, the alarms view's event filter and ConditionRefresh).
#pragma once

#include <tessel_ui/painter.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <string_view>

namespace opc_ui::views {

template <class Body>
void ruled_strip(tessel_ui::Ui& ui, float height, float left, float right, Body&& body) {
    const tessel_ui::Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    ui.child(tessel_ui::Rect{{area.min.x + left, area.min.y}, {area.max.x - right, area.max.y - 1}}, body);
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, ui.colours().border});
    ui.advance({area.width(), height});
}

inline tessel_ui::widgets::ButtonSpec toolbar_toggle(std::string_view icon, std::string_view label, bool on) {
    tessel_ui::widgets::ButtonSpec look;
    look.icon = icon;
    look.label = label;
    look.kind = tessel_ui::widgets::ButtonKind::Quiet;
    look.active = on;
    return look;
}

}  // namespace opc_ui::views
