// The keys of the MQTT plug-in's tabs, made and read back in one place: a connection's workspace tab
// (its kind the tab's name, its target the connection id) and a topic map's tab (kind "map", the
// map's name as the item).
#pragma once

#include <mqtt_ui/plugin/ids.hpp>

#include <halvex/tab_key.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mqtt_ui::proto {

halvex::TabKey tab_key(plugin::WorkspaceTab tab, std::string_view connection_id);
// A topic map's tab: kind "map", the map's name as the item, protocol 2.
halvex::TabKey map_tab_key(std::string_view map_name);

// (tab, target) of an MQTT tab key: the map tab by its second part, every other tab by its first.
std::optional<std::pair<plugin::WorkspaceTab, std::string>> parse_tab_key(const halvex::TabKey& key);

}  // namespace mqtt_ui::proto
