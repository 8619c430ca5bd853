#include "startup_app.hpp"

#include <imgui.h>

namespace halvex {

void StartupApp::update(tessel_ui::Context&) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0x1e, 0x1f, 0x22, 0xff));
    ImGui::Begin("halvex-root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::End();
    ImGui::PopStyleColor();
    ready_.after_frame();
}

}  // namespace halvex
