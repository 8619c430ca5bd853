// A toolbar's quiet button that shows whether its mode is on (the trace list's "Problems only" and
// Pause, the alarms view's event filter and ConditionRefresh).
#pragma once

#include <tessel_ui/widgets/button.hpp>

#include <string_view>

namespace opc_ui::views {

inline tessel_ui::widgets::ButtonSpec toolbar_toggle(std::string_view icon, std::string_view label, bool on) {
    tessel_ui::widgets::ButtonSpec look;
    look.icon = icon;
    look.label = label;
    look.kind = tessel_ui::widgets::ButtonKind::Quiet;
    look.active = on;
    return look;
}

}  // namespace opc_ui::views
