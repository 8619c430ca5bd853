#include <tessel_ui/pointer.hpp>

namespace tessel_ui {

ImVec2 pointer_position() { return ImGui::GetMousePos(); }

bool pointer_over(const Rect& rect) { return ImGui::IsMouseHoveringRect(rect.min, rect.max); }

}  // namespace tessel_ui
