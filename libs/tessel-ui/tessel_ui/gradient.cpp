/*
 * Fills a rectangle with ImGui's four-corner gradient, inside the painter's clip.
 */
#include <tessel_ui/gradient.hpp>

#include <imgui.h>

namespace tessel_ui {

void fill_horizontal_gradient(const Painter& painter, const Rect& rect, Colour left, Colour right) {
    ImDrawList* list = painter.draw_list();
    const ImU32 l = painter.imgui_colour(left);
    const ImU32 r = painter.imgui_colour(right);
    list->PushClipRect(painter.clip_rect().min, painter.clip_rect().max, true);
    // Corners go clockwise from the upper left, so `l` takes the first and last places.
    list->AddRectFilledMultiColor(rect.min, rect.max, l, r, r, l);
    list->PopClipRect();
}

}  // namespace tessel_ui
