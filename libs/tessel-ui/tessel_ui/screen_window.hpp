// Windows of the application's frame, each at a rectangle of the screen chosen by the caller:
// panels (the bars, the side panel, the central area), the layer the dialogs are drawn into, and a
// painter for what a panel casts outside its own rectangle.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>

namespace tessel_ui {

class Context;

// A panel: no decoration, padding, border or rounding, filled with `fill`; `body` draws into it.
// One `above` the others lies over them from the frame it appears on (menus opened later still go
// over it) and never takes the keyboard by appearing; the others never come to the front on focus.
void panel_window(Context& ctx, const char* id, const Rect& rect, Colour fill, bool above,
                  const std::function<void(Ui&)>& body);

// A see-through layer that takes no input itself, for modals and popups begun inside it, kept
// behind the windows it opens.
void overlay_window(Context& ctx, const char* id, const Rect& rect, const std::function<void(Ui&)>& body);

// A painter of the ui's window clipped to the whole screen instead of the window: for a shadow the
// window casts beyond its rectangle.
Painter unclipped_painter(const Ui& ui);

}  // namespace tessel_ui
