// The menu of an MQTT connection's explorer row: its tabs, then its commands, each shown only where
// it applies. The items are worked out first (what the menu holds for this connection now) and
// drawn afterwards, so the rules can be checked without drawing.
#pragma once

#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <halvex/records.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_ui::proto {

struct BrowseTopics {};  // the application shows the connection in its browse panel

struct MenuItem {
    std::string_view glyph;
    std::string label;
    std::variant<plugin::commands::Command, BrowseTopics> choice;
    bool separator_before = false;
};

// What the menu needs to know besides the profile.
struct MenuFacts {
    std::optional<std::string> first_node;  // the first Sparkplug edge node the engine has seen
    halvex::LinkState state = halvex::LinkState::NotConnected;
    bool recording = false;                 // the application records this connection
    bool has_store = true;                  // the plug-in saves its connections
};

std::vector<MenuItem> menu_items(const store::Profile& profile, const MenuFacts& facts);

}  // namespace mqtt_ui::proto
