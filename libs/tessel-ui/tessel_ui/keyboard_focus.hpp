// Who holds the keyboard: a view's single-key shortcuts wait while a widget is being used or a text
// field takes the typing. Outside a toolkit context (a view driven without a window) the keyboard
// is free and nothing is focused.
#pragma once

namespace tessel_ui {

// True when no widget is active and no text field wants the typing.
bool keyboard_free();
// True when some item holds the keyboard focus (a button moved to with Tab, say).
bool any_item_focused();

}  // namespace tessel_ui
