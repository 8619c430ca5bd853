// The caption row of the topics page's inspector: how the last message declared its payload, and
// "retained" when the broker keeps a retained copy of the topic.
#pragma once

#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace mqtt_ui::topics {

// "Content Type {}" with the first Content Type property of the last message, else "Payload format
// unspecified" (no message yet, MQTT 3.1.1, or no such property).
std::string payload_format_text(const mqtt_engine::TopicEntry& topic);

// The text in 11 pt proportional, then, 12 points on when `retained`, "retained" in 11 pt monospace;
// both muted.
void inspector_caption(tessel_ui::Ui& ui, std::string_view format_text, bool retained);

}  // namespace mqtt_ui::topics
