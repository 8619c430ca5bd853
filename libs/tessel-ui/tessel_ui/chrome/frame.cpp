/*
 * Computes where a frame and its content lie, paints the frame, and supplies the looks of tooltips
 * and menus.
 */
#include <tessel_ui/chrome/frame.hpp>

namespace tessel_ui::chrome {

// The inverse of content_min. With the tooltip frame, content of 40 x 10 at (100, 50) gives (91,
// 45) to (149, 65), and content_min of that returns (100, 50). The outer margin is not counted.
Rect Frame::outer_rect(ImVec2 content_min, ImVec2 size) const {
    const float w = stroke.width;
    return Rect({content_min.x - inner_margin.left - w, content_min.y - inner_margin.top - w},
                {content_min.x + size.x + inner_margin.right + w, content_min.y + size.y + inner_margin.bottom + w});
}

ImVec2 Frame::content_min(const Rect& rect) const {
    return {rect.min.x + stroke.width + inner_margin.left, rect.min.y + stroke.width + inner_margin.top};
}

void Frame::paint(const Painter& painter, const Rect& rect) const {
    // The shadow goes first so that the fill covers the part under the frame.
    painter.shadow(rect, rounding, shadow);
    painter.rect(rect, rounding, fill, stroke);
}

Frame tooltip_frame(const theme::Colours& c) {
    Frame f;
    f.fill = c.popup;
    f.stroke = {1, c.border};
    f.rounding = 6;
    // The order is left, right, top, bottom.
    f.inner_margin = {8, 8, 4, 4};
    f.shadow = {c.shadow.colour, 0, 6, 14, 0};
    return f;
}

Frame menu_frame(const theme::Colours& c) {
    Frame f;
    f.fill = c.popup;
    f.stroke = {1, c.border};
    f.rounding = 8;
    f.inner_margin = {4, 4, 4, 4};
    f.shadow = {c.shadow.colour, 0, 12, 48, 0};
    return f;
}

}  // namespace tessel_ui::chrome
