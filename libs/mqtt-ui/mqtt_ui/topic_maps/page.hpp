// The tab of one topic map: its entries checked against the live session, as a table with an
// inspector or as the YAML text saving would write, and the import, save and revert actions.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/topic_maps/loaded.hpp>
#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_engine/shared.hpp>

#include <tessel_ui/ui.hpp>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace mqtt_ui::topic_maps {

struct MapPage {
    std::vector<topic_maps::TopicMap>& maps;
    const std::vector<store::Profile>& profiles;
    const mqtt_engine::shared::State& shared;
    std::span<const proto::GatewayFinding> findings;
    std::int64_t now_ms = 0;
    std::vector<plugin::MqttAction>& actions;
    std::set<std::string, std::less<>>& shown;  // the connections drawn this frame
};

// The map a tab names: by id, else by display name.
topic_maps::TopicMap* find_map(std::vector<topic_maps::TopicMap>& maps, std::string_view key);

// The connection's display name, or the id itself when no saved connection has it.
std::string connection_label(const std::vector<store::Profile>& profiles, std::string_view id);

void show(tessel_ui::Ui& ui, MapPage& page, std::string_view map_key, views::MapViewState& state);

// The inspector's body for the selected entry: its YAML in a box, the check and value rows, and for
// a metric entry the note that the metric is found by its alias at run time.
void entry_inspector(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& colours, std::string_view yaml_text,
                     const EntryCheck& check, const topic_maps::Entry& entry);
// The inspector's caption row.
void tags_caption(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& colours);
// The YAML mode's text, padded 12 points at the left and 8 at the top, in the strong text colour.
void yaml_block(tessel_ui::Ui& ui, const tessel_ui::Galley& text, const tessel_ui::theme::Colours& colours);

}  // namespace mqtt_ui::topic_maps
