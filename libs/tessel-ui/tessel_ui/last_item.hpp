// Questions and requests about the item drawn last in the current window.
#pragma once

namespace tessel_ui {

// The last item stopped being edited or held this frame (a text field left by Enter, Tab, Escape
// or a click elsewhere).
bool last_item_deactivated();
// Lets items drawn later over the last item's area take the pointer (a button on a clickable card).
void let_later_items_overlap();

}  // namespace tessel_ui
