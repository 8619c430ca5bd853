// The Topics tab of an MQTT connection: kind chips, the search, CSV export, the topic grid and the
// inspector of the selected topic.
#pragma once

#include <mqtt_ui/topic_maps/loaded.hpp>
#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_engine/sparkplug_tracker.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mqtt_ui::topics {

struct PageEnv {
    std::span<const topic_maps::TopicMap> maps;  // for the units shown beside values
    std::filesystem::path export_folder;       // where "Export CSV" writes
};

void show(tessel_ui::Ui& ui, const views::PageContext& page, views::TopicsViewState& state, const PageEnv& env);

// The grid of the visible topics: pin, topic, payload preview (aliases named from `nodes`), QoS,
// msg/s, messages, age. Only rows and cells in view are painted. `facts` keeps the previewed
// payloads' facts from frame to frame; `drawn`, when given, gets the topic of each row painted.
tessel_ui::widgets::GridOutput grid_rows(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                         std::span<const mqtt_engine::TopicEntry* const> visible,
                                         const mqtt_engine::SparkplugTracker& nodes, std::int64_t now_ms,
                                         std::optional<std::size_t> selected, PayloadFactsByTopic& facts,
                                         std::vector<std::string>* drawn = nullptr);

}  // namespace mqtt_ui::topics
