/*
 * Paints one undecorated window over the whole main viewport, places the mark and a caption from
 * the screen's centre, then notifies the ready file. Positions are worked out anew on each update,
 * so they follow a resized window.
 */
#include "startup_app.hpp"

#include "mark.hpp"

#include <tessel_ui/ui.hpp>

#include <imgui.h>

#include <cmath>

namespace halvex {

void StartupApp::update(tessel_ui::Context& ctx) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ctx.colours().panel.to_imgui());
    ImGui::Begin("halvex-root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    tessel_ui::Ui ui(ctx);
    const tessel_ui::Painter painter = ui.painter();
    const ImVec2 centre = ctx.screen_rect().centre();
    constexpr float mark = 64;
    // With the centre at y 400 the mark's top is 400 - 32 - 14 = 354, and the caption starts at
    // 354 + 64 + 12 = 430.
    const float top = std::round(centre.y - mark / 2 - 14);
    paint_mark(painter, tessel_ui::Rect::from_min_size({std::round(centre.x - mark / 2), top}, {mark, mark}));
    const tessel_ui::GalleyRef caption = ctx.fonts().layout(small_muted_text(ctx.colours(), "Halvex"));
    painter.galley({std::round(centre.x - caption->size.x / 2), top + mark + 12}, *caption, ctx.colours().text_muted);
    ImGui::End();
    ImGui::PopStyleColor();
    // The count must match the style variables pushed before Begin.
    ImGui::PopStyleVar(3);
    ready_.after_frame();
}

}  // namespace halvex
