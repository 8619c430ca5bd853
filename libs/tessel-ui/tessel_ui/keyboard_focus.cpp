/*
 * Reads keyboard use and item focus from ImGui, with an answer ready when no context exists.
 */
#include <tessel_ui/keyboard_focus.hpp>

#include <imgui.h>

namespace tessel_ui {

bool keyboard_free() {
    // Without a context no widget can hold the keyboard, and the calls below need one.
    if (!ImGui::GetCurrentContext()) return true;
    return !ImGui::IsAnyItemActive() && !ImGui::GetIO().WantTextInput;
}

bool any_item_focused() { return ImGui::GetCurrentContext() && ImGui::IsAnyItemFocused(); }

}  // namespace tessel_ui
