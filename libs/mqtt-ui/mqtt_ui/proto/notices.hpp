// What the shell shows with a saved MQTT connection (whether and how it is connected, how many
// problems it has, no TLS, the write guard in force) and the topic maps it lists among the project's
// documents. Built from scratch on every call; nothing is kept.
#pragma once

#include <mqtt_ui/proto/problems.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/topic_maps/loaded.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <halvex/records.hpp>

#include <span>
#include <vector>

namespace mqtt_ui::proto {

// `session` is the engine's entry for the profile, none when it has none; `problems` are the
// connection's items, read only while it is connected.
std::vector<halvex::ConnectionNotice> connection_notices(const store::Profile& profile, const mqtt_engine::ConnState* session,
                                                         std::span<const Problem> problems);

// One "Topic map" document per map, in the given order, each opening the map's tab.
std::vector<halvex::ProblemRow> map_documents(std::span<const topic_maps::TopicMap> maps);

}  // namespace mqtt_ui::proto
