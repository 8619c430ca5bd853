// Draws the status bar of one frame into the bottom panel and turns clicks on its segments into
// what the application is to do. The two connection menus are drawn by the caller's functions.
#pragma once

#include "frame/app_action.hpp"
#include "frame/bars/bar_menus.hpp"
#include "frame/bars/status_segments.hpp"

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace halvex::frame {

// Lays out and draws the model's segments in the ui's rectangle (the bar), opens the popups
// anchored to them and appends what the clicks ask for, in segment order: ShowSide (problems, even
// when shown already), RunCommand, SetNotation (also for the option in force).
void show_status_bar(tessel_ui::Ui& bar, const StatusBarModel& model, const BarMenus& menus,
                     std::vector<AppAction>& actions);

}  // namespace halvex::frame
