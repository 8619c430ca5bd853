#include <tessel_ui/widgets/focus_ring.hpp>

#include <tessel_ui/chrome/focus_visible.hpp>

#include <imgui_internal.h>

namespace tessel_ui::widgets {

bool focus_ring(const Painter& painter, const Rect& rect, float radius, Colour colour) {
    if (!chrome::focus_visible(painter.ctx()).value_or(false)) return false;
    // The painter strokes inside its rectangle: a 2-point band inside rect + 3 lies outside rect + 1.
    constexpr float width = 2;
    // The ring lies outside the widget, where a child area that holds exactly the widget would cut
    // it away: it is clipped only by the window it is drawn in.
    Painter ring = painter;
    const ImGuiWindow* window = ImGui::GetCurrentContext() ? ImGui::GetCurrentWindowRead() : nullptr;
    if (window && window->DrawList == painter.draw_list())
        ring = Painter(painter.draw_list(), painter.ctx(), Rect(window->InnerClipRect.Min, window->InnerClipRect.Max),
                       painter.opacity());
    ring.rect_stroke(rect.expand(1 + width), radius + 1 + width, {width, colour});
    return true;
}

}  // namespace tessel_ui::widgets
