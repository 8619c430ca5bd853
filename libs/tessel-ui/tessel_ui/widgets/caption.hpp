// A menu caption: a small muted heading above a group of menu rows.
#pragma once

#include <tessel_ui/ui.hpp>

#include <string_view>

namespace tessel_ui::widgets {

// 25.95 points high; 210 wide in the sizing pass, else the available width (at least 210).
void caption(Ui& ui, std::string_view text);

}  // namespace tessel_ui::widgets
