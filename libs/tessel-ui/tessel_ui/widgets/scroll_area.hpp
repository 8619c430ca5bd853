// A vertically scrolling area over the rest of the available space: a panel's list or tree below
// its header.
#pragma once

#include <tessel_ui/ui.hpp>

#include <functional>

namespace tessel_ui::widgets {

// Takes the whole available width and height and draws `body` inside it, scrolling when the body is
// taller. `id` names the area's scroll state; the body starts at the area's top-left corner with no
// spacing between its items.
void scroll_area(Ui& ui, const char* id, const std::function<void(Ui&)>& body);

}  // namespace tessel_ui::widgets
