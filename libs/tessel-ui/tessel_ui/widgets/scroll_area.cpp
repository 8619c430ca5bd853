/*
 * Reserves the ui's remaining space and runs the body in an ImGui child window placed over it.
 */
#include <tessel_ui/widgets/scroll_area.hpp>

#include <tessel_ui/widgets/detail/imgui_item.hpp>

#include <imgui.h>

#include <algorithm>

namespace tessel_ui::widgets {

void scroll_area(Ui& ui, const char* id, const std::function<void(Ui&)>& body) {
    const auto area = ui.allocate({ui.available_width(), std::max(0.0f, ui.available_height())}, Sense::Hover);
    detail::CursorScope keep(ui.window());
    ImGui::SetCursorScreenPos(area.rect.min);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // At least 1 each way, because ImGui takes a child size of 0 as "use the remaining space".
    const bool open = ImGui::BeginChild(id, {std::max(1.0f, area.rect.width()), std::max(1.0f, area.rect.height())}, false);
    ImGui::PopStyleVar();
    if (open) {
        Ui inner(ui.ctx());
        inner.set_spacing({0, 0});
        body(inner);
    }
    // Required after every BeginChild, even when it returned false.
    ImGui::EndChild();
}

}  // namespace tessel_ui::widgets
