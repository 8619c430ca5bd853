// The pointer between widgets: where it is and where it was pressed, for a view that follows a drag
// itself (a resize edge), whether it rests on a painted area, and its shape over items other than
// links (the pointing hand is `show_hand_pointer`, tessel_ui/desktop.hpp).
#pragma once

#include <tessel_ui/rect.hpp>

#include <optional>

namespace tessel_ui {

// Where the pointer is; none while it is outside the window.
std::optional<ImVec2> pointer_position();
// Where the primary button went down last.
ImVec2 primary_press_position();
// True when any pointer button went down this frame.
bool any_button_pressed_now();
// True when the pointer is over `rect` in the window being drawn (clipped to what is visible) and
// that window is the one under the pointer: for a tooltip of a painted cell that is no item.
bool pointer_over(const Rect& rect);

// Lets the items drawn over the last one take the pointer (a button on a row's band).
void let_later_items_take_pointer();

// The text beam over a field that takes a click to edit; set again every frame it applies.
void show_text_pointer();
// The left-right arrows over a vertical edge that resizes; set again every frame it applies.
void show_resize_pointer();

}  // namespace tessel_ui
