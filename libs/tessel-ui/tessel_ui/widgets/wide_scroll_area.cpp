/*
 * Wraps an ImGui child window that can scroll sideways; the helpers act on ImGui's current window,
 * so they describe the scroll area only while its body runs.
 */
#include <tessel_ui/widgets/wide_scroll_area.hpp>

#include <imgui.h>

namespace tessel_ui::widgets {

void wide_scroll_area(Ui& ui, const char* id, const Rect& rect, const std::function<void(Ui&)>& body) {
    ImGui::SetCursorScreenPos(rect.min);
    if (ImGui::BeginChild(id, {rect.width(), rect.height()}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
        Ui inner(ui.ctx());
        body(inner);
    }
    // ImGui requires EndChild even when BeginChild returned false.
    ImGui::EndChild();
}

ImVec2 reserve_content(ImVec2 size) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    return at;
}

ScrollView scroll_view() {
    return {{ImGui::GetScrollX(), ImGui::GetScrollY()}, {ImGui::GetWindowWidth(), ImGui::GetWindowHeight()},
            ImGui::IsWindowHovered()};
}

void scroll_to_y(float y) { ImGui::SetScrollY(y); }

}  // namespace tessel_ui::widgets
