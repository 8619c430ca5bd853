// A scroll area that scrolls sideways as well as down, for content wider than its place (a table of
// fixed columns, a document whose long lines stay whole). The body lays out its content itself and
// reads what part of it is shown.
#pragma once

#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>

namespace tessel_ui::widgets {

// What of a scroll area's content is shown, read inside its body.
struct ScrollView {
    ImVec2 offset;         // how far the content is scrolled right and down
    ImVec2 size;           // the shown part's size (the area's, scroll bars included)
    bool hovered = false;  // the pointer is over the area and nothing lies above it
};

// Draws `body` in an area over `rect` that scrolls both ways once its content is larger. `id` names
// the area's scroll state within the current id scope.
void wide_scroll_area(Ui& ui, const char* id, const Rect& rect, const std::function<void(Ui&)>& body);

// Inside a scroll area's body: reserves content of `size` from the body's cursor and returns the
// content's top-left corner on the screen (it moves as the area scrolls).
ImVec2 reserve_content(ImVec2 size);
// Inside a scroll area's body: what of its content is shown.
ScrollView scroll_view();
// Inside a scroll area's body: scrolls so that the content's row at `y` is the top one shown.
void scroll_to_y(float y);

}  // namespace tessel_ui::widgets
