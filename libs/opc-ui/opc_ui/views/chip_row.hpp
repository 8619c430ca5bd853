// The centred row of action chips under the message of a view that has nothing to show yet
// ("Connect again", "Edit connection…"): each chip is a pill button that queues its action when
// pressed.
#pragma once

#include <opc_ui/action/ui_action.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <optional>
#include <string>
#include <vector>

namespace opc_ui::views {

struct Chip {
    std::string label;
    std::optional<std::string> icon;  // one glyph of the icon font, before the label
    bool primary = false;             // the accent kind
    action::UiAction action;
};

inline constexpr float chip_gap = 8;
inline constexpr float chip_top = 14;
inline constexpr float chip_height = 30;

// The left edges of chips `widths` wide in one row centred on `centre_x`, `chip_gap` apart.
std::vector<float> chip_lefts(std::span<const float> widths, float centre_x);

// One chip's pill button in `rect`; the parent's cursor moves past the rectangle the child used.
tessel_ui::Response chip(tessel_ui::Ui& ui, const tessel_ui::widgets::ButtonSpec& button, const tessel_ui::Rect& rect);

// The chips in one row centred on `centre_x`, from `top_y` + 14 to `top_y` + 44; the action of each
// pressed chip goes onto `actions`, the others are dropped.
void chip_row(tessel_ui::Ui& ui, std::vector<Chip> chips, std::vector<action::UiAction>& actions, float centre_x, float top_y);

}  // namespace opc_ui::views
