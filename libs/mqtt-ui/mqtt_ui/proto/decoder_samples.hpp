// The sample frames the MQTT plug-in offers on the decoder page.
#pragma once

#include <halvex/records.hpp>

#include <vector>

namespace mqtt_ui::proto {

// Built afresh on every call: the 34 MQTT packets, then the 5 Sparkplug B payloads ("spb_" ids).
std::vector<halvex::DecoderSample> decoder_samples_list();

}  // namespace mqtt_ui::proto
