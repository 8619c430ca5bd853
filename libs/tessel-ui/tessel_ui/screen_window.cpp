/*
 * Opens the caller's rectangles as ImGui windows, drawn anew on each call. Both window functions
 * set the place, push styles, begin the window, run the body on a temporary Ui, then end the
 * window and pop what they pushed. The painter function instead reuses a window that is already
 * open.
 */
#include <tessel_ui/screen_window.hpp>

#include <tessel_ui/context.hpp>

#include <imgui.h>
#include <imgui_internal.h>

namespace tessel_ui {

namespace {

// ImGui applies these to the next Begin, whichever window that is, so no other Begin may come
// between.
void place_next_window(const Rect& rect) {
    ImGui::SetNextWindowPos(rect.min);
    ImGui::SetNextWindowSize(rect.size());
}

}  // namespace

void panel_window(Context& ctx, const char* id, const Rect& rect, Colour fill, bool above,
                  const std::function<void(Ui&)>& body) {
    place_next_window(rect);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // With ImGui's default minimum of 32, a panel 6 points wide would be widened to 32.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill.to_imgui());
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoScrollWithMouse;
    // A window over the others never takes the keyboard focus by appearing: an item in it (a resize
    // edge) would otherwise hold it from the first frame on and take the arrow keys.
    flags |= above ? ImGuiWindowFlags_NoFocusOnAppearing : ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin(id, nullptr, flags);
    // Changes the draw order without focusing; repeated every frame, it would cover menus opened
    // later.
    if (above && ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    {
        Ui ui(ctx);
        body(ui);
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
}

void overlay_window(Context& ctx, const char* id, const Rect& rect, const std::function<void(Ui&)>& body) {
    place_next_window(rect);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    {
        Ui ui(ctx);
        body(ui);
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

// Shares the window's draw list, so shapes stack with that window.
Painter unclipped_painter(const Ui& ui) { return Painter(ui.painter().draw_list(), ui.ctx(), ui.ctx().screen_rect()); }

}  // namespace tessel_ui
