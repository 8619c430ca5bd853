// The width argument of fields and selects that means "all the available width".
#pragma once

#include <limits>

namespace tessel_ui::widgets {

inline constexpr float all_width = std::numeric_limits<float>::infinity();

}  // namespace tessel_ui::widgets
