#include "frame/panels.hpp"

#include <tessel_ui/screen_window.hpp>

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
    tessel_ui::panel_window(ctx, id, rect, fill, above, body);
}

}  // namespace halvex::frame
