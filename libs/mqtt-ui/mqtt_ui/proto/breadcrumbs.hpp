// The trail the top bar shows for an MQTT tab: the broker's address, the tab's kind and, on a topics
// tab, the last level of the selected topic; or a topic map's file.
#pragma once

#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mqtt_ui::proto {

// The name and icon of a connection's page, as its tab and its crumb show it (the map tab is named
// by its file instead).
struct PageTitle {
    std::string_view text;
    halvex::Glyph icon;
};
PageTitle page_title(plugin::WorkspaceTab tab);

// `selected_topic` is the topics view's selection of the tab's connection; only a topics tab reads
// it. Nothing for a key that is not an MQTT tab or names no saved connection.
std::vector<halvex::Crumb> breadcrumbs(const halvex::TabKey& tab, std::span<const store::Profile> profiles,
                                       std::optional<std::string_view> selected_topic);

}  // namespace mqtt_ui::proto
