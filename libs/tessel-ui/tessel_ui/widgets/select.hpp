// The drop-down select: a field showing the selected option that opens a list of all options placed
// so that the selected one lies over the field. The list stays inside the window: moved into it,
// scrolling when taller, and no wider than it (long options are cut with "…").
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <cfloat>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tessel_ui::widgets {

// The memory id text of the flag that makes the next select popup focus its chosen row. Other
// drop-downs built on select_option set it when they open.
inline constexpr std::string_view select_focus_chosen_key = "tessel-ui-select-focus-chosen";

// 30 points high, `width` wide (all_width: the available width). True when the user picked a
// different option this frame (`selected` then holds it). An index beyond the options shows an
// empty value. The id comes from the label.
bool select(Ui& ui, std::string_view label, std::span<const std::string_view> options, std::size_t& selected,
            float width);
bool select(Ui& ui, std::string_view label, std::span<const std::string> options, std::size_t& selected, float width);

// One row of a drop-down: a menu row with a check column, marked when `chosen`, at most `max_width`
// wide. The chosen row is lit while the pointer is off the popup and the keyboard focus is not
// shown, so the current choice stands out until the pointer picks another.
Response select_option(Ui& ui, std::string_view text, bool chosen, float max_width = FLT_MAX);

}  // namespace tessel_ui::widgets
