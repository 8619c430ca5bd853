// The main window's options, from the settings.
#pragma once

#include "settings.hpp"

#include <tessel_ui/runner.hpp>

namespace halvex {

inline constexpr float min_window_width = 960;
inline constexpr float min_window_height = 600;

tessel_ui::WindowOptions window_options(const Settings& settings);

// The 64 x 64 window icon: the program's mark, drawn in code.
tessel_ui::WindowIcon window_icon();

}  // namespace halvex
