// What a view asks of the desktop beside drawing: a text onto the clipboard, and the pointer's
// shape over a link-like item this frame.
#pragma once

#include <string_view>

namespace tessel_ui {

void copy_to_clipboard(std::string_view text);
// The pointing hand while the pointer rests on a clickable text; set again every frame it does.
void show_hand_pointer();

}  // namespace tessel_ui
