/*
 * Reads and steers ImGui's current context; the first three functions need one, the others answer
 * without it.
 */
#include <tessel_ui/focus.hpp>

#include <tessel_ui/context.hpp>

#include <imgui.h>

namespace tessel_ui {

bool text_field_holds_keyboard() { return ImGui::GetIO().WantTextInput; }

bool last_item_edit_ended() { return ImGui::IsItemDeactivated(); }

// Offset -1 means the item already submitted, so call this right after drawing it.
void focus_last_item() { ImGui::SetKeyboardFocusHere(-1); }

bool keyboard_free() {
    if (!ImGui::GetCurrentContext()) return true;
    return !ImGui::IsAnyItemActive() && !ImGui::GetIO().WantTextInput;
}

bool page_keys_free(const Context& ctx) { return keyboard_free() && !ctx.modal_up(); }

bool any_item_focused() { return ImGui::GetCurrentContext() && ImGui::IsAnyItemFocused(); }

}  // namespace tessel_ui
