// MQTT tag addresses as the user types them: a topic alone, or the topic, "·" and a Sparkplug B
// metric name or a JSON path beginning with "$". And the plug-in's offline decoders.
#pragma once

#include <halvex/project_records.hpp>
#include <halvex/records.hpp>

#include <hvx_core/result.hpp>

#include <string_view>
#include <vector>

namespace mqtt_ui::proto {

// The address a typed text names, or the sentence that says what is wrong with it.
hvx_core::Result<halvex::project::MqttAddress> parse_tag_address(std::string_view text);

// "MQTT 5", "MQTT 3.1.1" and "Sparkplug B payload", in that order.
std::vector<halvex::DecoderInfo> decoder_list();

}  // namespace mqtt_ui::proto
