/*
 * Thin wrappers over ImGui's input and item state that store nothing themselves, so they need a
 * current ImGui context and answer for the current frame.
 */
#include <tessel_ui/pointer.hpp>

#include <imgui.h>

namespace tessel_ui {

std::optional<ImVec2> pointer_position() {
    if (!ImGui::IsMousePosValid()) return std::nullopt;
    return ImGui::GetIO().MousePos;
}

ImVec2 primary_press_position() { return ImGui::GetIO().MouseClickedPos[0]; }

bool any_button_pressed_now() {
    for (const bool clicked : ImGui::GetIO().MouseClicked)
        if (clicked) return true;
    return false;
}

bool pointer_over(const Rect& rect) { return ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(rect.min, rect.max); }

// Applies to the item submitted last, so call it straight after that item.
void let_later_items_take_pointer() { ImGui::SetItemAllowOverlap(); }

void show_text_pointer() { ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput); }

void show_resize_pointer() { ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW); }

}  // namespace tessel_ui
