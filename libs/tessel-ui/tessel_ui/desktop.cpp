#include <tessel_ui/desktop.hpp>

#include <imgui.h>

#include <string>

namespace tessel_ui {

void copy_to_clipboard(std::string_view text) { ImGui::SetClipboardText(std::string(text).c_str()); }

void show_hand_pointer() { ImGui::SetMouseCursor(ImGuiMouseCursor_Hand); }

}  // namespace tessel_ui
