// The topic-map page's three changes of a map: import the device metrics of the Sparkplug births,
// revert the unsaved edits, and save. Each says how it went in a toast.
#pragma once

#include <mqtt_ui/topic_maps/loaded.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <halvex/plugin_ctx.hpp>

#include <string>

namespace mqtt_ui::topic_maps {

// Adds an entry for every DBIRTH metric the map does not name yet on that device's DDATA topic.
halvex::request::ShowToast import_births(topic_maps::TopicMap& map, const mqtt_engine::ConnState& session);
// Throws the unsaved edits away.
void revert_map(topic_maps::TopicMap& map);
// Writes the map's file (temporary file, flushed, then renamed over it, so that a crash or a full
// disk leaves the old file whole); a map without a file is only kept in memory.
halvex::request::ShowToast save_map(topic_maps::TopicMap& map, std::string_view label);

// "pump_1.Outlet_Pressure_bar" for the metric "Outlet/Pressure bar" of the device "pump-1".
std::string import_tag(std::string_view device, std::string_view metric);

}  // namespace mqtt_ui::topic_maps
