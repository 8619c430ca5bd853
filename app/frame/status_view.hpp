// Draws the status bar of one frame into the bottom panel and turns clicks on its segments into
// what the application is to do. The two connection menus are drawn by the caller's functions.
#pragma once

#include "frame/status_segments.hpp"

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

// What a click on the bar asks of the application.
struct StatusEvent {
    enum class Kind : std::uint8_t {
        ShowProblems,  // the side panel on its Problems section, even when it is shown already
        RunCommand,    // the plug-in's command `text`
        SetNotation,   // the plug-in's notation option `text`, also when it is the one in force
    };
    Kind kind = Kind::ShowProblems;
    std::size_t plugin = 0;
    std::string text;

    bool operator==(const StatusEvent&) const = default;
};

struct StatusMenus {
    // The active connection's menu: the connection's id and its name as the caption.
    std::function<void(tessel_ui::Ui& menu, std::string_view id, std::string_view name)> connection;
    // The switch-connection menu.
    std::function<void(tessel_ui::Ui& menu)> switch_connection;
};

// Lays out and draws the model's segments in the ui's rectangle (the bar), opens the popups
// anchored to them and returns this frame's events in segment order.
std::vector<StatusEvent> show_status_bar(tessel_ui::Ui& bar, const StatusBarModel& model, const StatusMenus& menus);

}  // namespace halvex::frame
