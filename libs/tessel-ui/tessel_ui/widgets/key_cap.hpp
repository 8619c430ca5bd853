// The key cap a keyboard shortcut is drawn in (buttons, the palette's "Esc").
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>

namespace tessel_ui::widgets {

// The cap's size around a laid-out shortcut: 6 points of room on each side, 18 high.
ImVec2 key_cap_size(const Galley& text);

// A cap from `top_left`, corner radius 4. `on_fill`: the cap sits on a coloured button (no fill, a
// translucent white border); otherwise it is filled with `panel` and bordered with `border`. A second
// line in the border colour 1.5 points above the bottom edge gives the cap a thicker lower edge. The
// text is centred half a point above the middle, in `text_colour`.
void paint_key_cap(const Painter& painter, ImVec2 top_left, const Galley& text, Colour text_colour, bool on_fill,
                   const theme::Colours& colours);

}  // namespace tessel_ui::widgets
