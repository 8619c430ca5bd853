// Bounds on the size of the next popup begun: a list opened from a narrow cell is at least as wide
// as the cell, and wider when its rows need it; a long list stops growing at a height and scrolls.
#pragma once

#include <imgui.h>

namespace tessel_ui {

void next_popup_min_width(float width);
// The popup sizes itself to its content up to `size`; past it the content scrolls.
void next_popup_max_size(ImVec2 size);

}  // namespace tessel_ui
