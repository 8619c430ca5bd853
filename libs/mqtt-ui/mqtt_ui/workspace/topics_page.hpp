// The Topics tab of an MQTT connection: kind chips, the search, CSV export, the topic grid and the
// inspector of the selected topic.
#pragma once

#include <mqtt_ui/topic_maps.hpp>
#include <mqtt_ui/workspace/page_context.hpp>

#include <tessel_ui/ui.hpp>

#include <filesystem>
#include <span>

namespace mqtt_ui::views::topics {

struct PageEnv {
    std::span<const topicmap::TopicMap> maps;  // for the units shown beside values
    std::filesystem::path export_folder;       // where "Export CSV" writes
};

// The last message's payload decoded, as the inspector shows it below the topic's facts.
void decoded_payload(tessel_ui::Ui& ui, const mqtt_engine::TopicEntry& topic, std::span<const topicmap::TopicMap> maps);

void show(tessel_ui::Ui& ui, const PageContext& page, TopicsViewState& state, const PageEnv& env);

}  // namespace mqtt_ui::views::topics
