// The home page shown while no tab is active: the first actions (Start), up to three saved
// connections per protocol (Connect) and three lines about the product, drawn by the widget
// library's welcome page from the rows built here every frame.
#pragma once

#include "frame/app_action.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui {
class Ui;
}

namespace halvex::frame {

struct StartRow {
    std::string label;
    std::vector<AppAction> actions;  // queued in order when the row is clicked
    Glyph glyph;
    std::optional<std::string_view> shortcut;
};

struct ConnectRow {
    std::optional<std::string> connection;  // none: the row that counts all connections
    std::uint32_t colour = 0;                // 0xAARRGGBB of the swatch
    std::string initials;
    std::string title;
    std::string subtitle;  // "MB · Bench" (protocol tag, project::group_name); the shortcut on the count row
    Glyph glyph;           // the count row's glyph
};

// New connection, open a project, watch tags, the plug-ins' address actions, the decoder, search, and
// the simulators when any plug-in offers one.
std::vector<StartRow> start_rows(const Registry& registry);

// For each plug-in's kind in registry order, its first three connections; then, when there is any,
// the row "All {n} connections".
std::vector<ConnectRow> connect_rows(const Registry& registry, const project::Project& project);

// The page itself, drawn from the rows of `registry` and `project`; a click on a row queues its
// actions on `out`.
void home_page(const Registry& registry, const project::Project& project, std::vector<AppAction>& out,
               tessel_ui::Ui& ui);

}  // namespace halvex::frame
