// The plain white that highlighted rows and filled buttons write their text in, whatever the theme.
// Only the library's sources include this header.
#pragma once

#include <tessel_ui/colour.hpp>

namespace tessel_ui::widgets {

inline constexpr Colour white = Colour::rgb(0xffffff);

}  // namespace tessel_ui::widgets
