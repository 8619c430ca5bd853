#include <tessel_ui/clipboard.hpp>

#include <imgui.h>

#include <string>

namespace tessel_ui {

void copy_text(std::string_view text) {
    // ImGui takes a C string.
    if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(std::string(text).c_str());
}

}  // namespace tessel_ui
