// What a view asks of the desktop beside drawing: the pointer's shape over a link-like item this
// frame (text onto the clipboard is `copy_text`, tessel_ui/clipboard.hpp).
#pragma once

namespace tessel_ui {

// The pointing hand while the pointer rests on a clickable text; set again every frame it does.
void show_hand_pointer();

}  // namespace tessel_ui
