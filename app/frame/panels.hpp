// The window's fixed areas as ImGui windows: each area is one borderless window that does not move,
// resize or scroll, painted in its fill, with a top-down ui over it.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>

namespace halvex::frame {

// The rectangles of the window's areas for one frame.
struct Areas {
    tessel_ui::Rect top_bar;
    tessel_ui::Rect status_bar;
    tessel_ui::Rect stripe;
    tessel_ui::Rect side;     // empty while the side panel is hidden
    tessel_ui::Rect central;  // what the docked panels leave
    bool side_floating = false;
};

inline constexpr float top_bar_height = 40;
inline constexpr float status_bar_height = 26;
inline constexpr float stripe_width = 40;

// The areas of a screen rectangle: the top and status bars span the whole width, the stripe and the
// side panel lie between them; a floating side panel (`floating`) takes no space from the centre.
Areas layout_areas(const tessel_ui::Rect& screen, bool side_visible, float side_width, bool floating);

// Draws `body` into a fixed window `id` covering `rect`. `above` keeps the window over the others
// (the floating side panel, the resize edge).
void panel(tessel_ui::Context& ctx, const char* id, const tessel_ui::Rect& rect, tessel_ui::Colour fill,
           const std::function<void(tessel_ui::Ui&)>& body, bool above = false);

}  // namespace halvex::frame
