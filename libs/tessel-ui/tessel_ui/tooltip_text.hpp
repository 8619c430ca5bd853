// A plain text tooltip beside the pointer, shown at once in the toolkit's own tooltip window (the
// library's delayed, framed tooltip is `chrome::tooltip`).
#pragma once

#include <string_view>

namespace tessel_ui {

// Shows `text` as this frame's tooltip; call it every frame the pointer is over the item.
void tooltip_text(std::string_view text);

}  // namespace tessel_ui
