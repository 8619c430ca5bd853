#include "frame/panels.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace halvex::frame {

Areas layout_areas(const tessel_ui::Rect& screen, bool side_visible, float side_width, bool floating) {
    using tessel_ui::Rect;
    Areas a;
    const float top = std::min(screen.max.y, screen.min.y + top_bar_height);
    const float bottom = std::max(top, screen.max.y - status_bar_height);
    a.top_bar = Rect{screen.min, {screen.max.x, top}};
    a.status_bar = Rect{{screen.min.x, bottom}, screen.max};
    const float stripe_right = std::min(screen.max.x, screen.min.x + stripe_width);
    a.stripe = Rect{{screen.min.x, top}, {stripe_right, bottom}};
    float central_left = stripe_right;
    a.side_floating = floating;
    if (side_visible) {
        a.side = Rect{{stripe_right, top}, {stripe_right + side_width, bottom}};
        if (!floating) central_left = std::min(screen.max.x, a.side.max.x);
    } else {
        a.side = Rect{{stripe_right, top}, {stripe_right, bottom}};
    }
    a.central = Rect{{central_left, top}, {std::max(central_left, screen.max.x), bottom}};
    return a;
}

void panel(tessel_ui::Context& ctx, const char* id, const tessel_ui::Rect& rect, tessel_ui::Colour fill,
           const std::function<void(tessel_ui::Ui&)>& body, bool above) {
    ImGui::SetNextWindowPos(rect.min);
    ImGui::SetNextWindowSize(rect.size());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill.to_imgui());
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoScrollWithMouse;
    // A window over the others never takes the keyboard focus by appearing: the resize edge would
    // otherwise hold it from the first frame on and take the arrow keys.
    flags |= above ? ImGuiWindowFlags_NoFocusOnAppearing : ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin(id, nullptr, flags);
    // Over the fixed panels from the frame it appears on; menus opened later still go over it.
    if (above && ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    {
        tessel_ui::Ui ui(ctx);
        body(ui);
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
}

}  // namespace halvex::frame
