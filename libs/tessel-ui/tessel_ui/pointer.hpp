// Where the pointer is, in screen points, for views that light what lies under it without making
// it an item.
#pragma once

#include <tessel_ui/rect.hpp>

#include <imgui.h>

namespace tessel_ui {

ImVec2 pointer_position();
// The pointer is over `rect` and inside the current clip rectangle.
bool pointer_over(const Rect& rect);

}  // namespace tessel_ui
