// The 40-point bar across the top of the window: the program's mark, the workspace chip (the active
// tab's connection, or "Workspace") with its menu, the breadcrumb, the search field that opens the
// command palette, the record button with its running clock and the settings menu. The bar changes
// nothing itself: it reports what was asked for.
#pragma once

#include "frame/app_action.hpp"
#include "frame/bars/bar_menus.hpp"

#include <halvex/records.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

struct TopBarInputs {
    std::optional<ConnectionSummary> active;    // the active tab's connection
    std::span<const Crumb> breadcrumb;          // the active tab's path
    std::optional<std::uint64_t> recording;     // start of the running recording, ms
    std::uint64_t now_ms = 0;                   // now on the recording's clock
    bool dark = true;
    float width = 0;  // W, the window's content width
};

// The chip's label: the active connection's name, else "Workspace".
std::string chip_label(const std::optional<ConnectionSummary>& active);

// Whole seconds the recording has run (a start in the future counts as 0).
std::uint64_t elapsed_seconds(std::uint64_t start_ms, std::uint64_t now_ms);
// "REC 01:05": minutes (at least two digits, more when needed) and seconds.
std::string record_text(std::uint64_t elapsed_seconds);

// The search field's width: 28 % of W, at most 320.
float search_width(float window_width);

// Draws the bar into the ui's rectangle (the top panel) and appends the gestures of this frame: the
// record button's ToggleRecording (without a connection), the search field's TogglePalette, then
// the settings menu's ToggleTheme or ShowAbout.
void show_top_bar(tessel_ui::Ui& bar, const TopBarInputs& in, const BarMenus& menus, std::vector<AppAction>& actions);

}  // namespace halvex::frame
