// Popup windows with a painted frame: menus below a widget, context menus at the pointer, and
// popups at a position of the caller's choice. Opening, closing on a click outside and the sizing
// pass are ImGui's; the frame (shadow, fill, border) is painted behind the content.
#pragma once

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/placement.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>

namespace tessel_ui::popup {

using Body = std::function<void(Ui&)>;

void open(ImGuiID id);
bool is_open(ImGuiID id);
// Closes the popup being drawn (a menu row does this when clicked).
void close_current();

// The frame of the program's menus: the popup fill, a 1-point border, corner radius 4, inner margin 8
// and the theme's popup shadow.
chrome::Frame frame(const theme::Colours& colours);

// The gap between a row's "⋯" button and the menu it opens below it.
inline constexpr float menu_gap = 4;

// Whether a row of the menu being drawn was chosen this frame (clicked, or activated by keyboard);
// a choice closes the menu, as a click inside a menu does.
bool chosen(const Response& row);

// Opens or closes the popup `id` on a primary click or keyboard activation of `anchor`. A press
// outside an open popup closes it at the end of that frame, so a click on the anchor closes the
// popup when it was open as the press began; a keyboard activation toggles it. True when it opened
// the popup in this frame.
bool toggle(Ui& ui, const Response& anchor, ImGuiID id);

// Draws the popup `id` at `pos` while it is open; returns whether it was drawn. Every popup stays
// inside the window: one that would cross an edge is moved in, and one larger than the window is cut
// to it and scrolls.
bool show_at(Ui& ui, ImGuiID id, ImVec2 pos, const chrome::Frame& frame, const Body& body);

// A menu that a primary click (or keyboard activation) on `anchor` opens and closes. It opens
// `gap` below the anchor, aligned with its left edge (or, with Anchor::End, its right edge), or
// above it when there is no room below; with room on neither side it is moved in over the anchor,
// and scrolls when taller than the window.
bool menu_below(Ui& ui, const Response& anchor, float gap, const chrome::Frame& frame, const Body& body,
                Anchor align = Anchor::Start);
// The id of the menu `menu_below` opens for `anchor` (to ask whether it is open).
ImGuiID menu_below_id(const Response& anchor);

// A menu that a secondary click on `anchor` opens at the pointer.
bool context_menu(Ui& ui, const Response& anchor, const chrome::Frame& frame, const Body& body);

}  // namespace tessel_ui::popup
