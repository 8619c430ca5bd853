#include <tessel_ui/toolkit_context.hpp>

#include <imgui.h>

namespace tessel_ui {

bool has_toolkit_context() { return ImGui::GetCurrentContext() != nullptr; }

}  // namespace tessel_ui
