// The least width of the next popup begun (a list opened from a narrow cell is at least as wide as
// the cell, and wider when its rows need it).
#pragma once

namespace tessel_ui {

void next_popup_min_width(float width);

}  // namespace tessel_ui
