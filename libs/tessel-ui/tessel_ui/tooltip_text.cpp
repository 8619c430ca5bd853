#include <tessel_ui/tooltip_text.hpp>

#include <imgui.h>

namespace tessel_ui {

void tooltip_text(std::string_view text) {
    // Taken as a length-bounded argument, so the text is never read as a format.
    ImGui::SetTooltip("%.*s", int(text.size()), text.data());
}

}  // namespace tessel_ui
