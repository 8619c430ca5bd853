// The keyboard focus beyond what a widget's Response tells: whether a text field is being edited or a
// widget used (so single-key shortcuts stand aside), and the end of the last item's edit or a request
// for it. Outside a toolkit context (a view driven without a window) the keyboard is free and nothing
// is focused.
#pragma once

namespace tessel_ui {

class Context;

// True while a text field holds the keyboard for typing (a button focused by a click does not).
bool text_field_holds_keyboard();
// True on the frame the last item drawn stopped being edited (Enter, Escape, a click elsewhere).
bool last_item_edit_ended();
// Gives the keyboard to the last item drawn from the next frame on.
void focus_last_item();
// True when no widget is active and no text field wants the typing.
bool keyboard_free();
// True when a page's own keys (arrows, Enter, Delete) may act: the keyboard is free and no dialog or
// palette is drawn over the page (Context::modal_up).
bool page_keys_free(const Context& ctx);
// True when some item holds the keyboard focus (a button moved to with Tab, say).
bool any_item_focused();

}  // namespace tessel_ui
