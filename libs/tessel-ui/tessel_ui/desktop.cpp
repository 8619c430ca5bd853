/*
 * Sets ImGui's cursor shape, which NewFrame puts back to the arrow.
 */
#include <tessel_ui/desktop.hpp>

#include <imgui.h>

namespace tessel_ui {

void show_hand_pointer() { ImGui::SetMouseCursor(ImGuiMouseCursor_Hand); }

}  // namespace tessel_ui
