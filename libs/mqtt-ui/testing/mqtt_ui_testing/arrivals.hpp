#pragma once

#include <mqtt_core/packet.hpp>
#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace mqtt_ui_test {

// One message on `topic` recorded into the connection's store as the engine records it,
// keeping `samples_per_topic` samples; a topic seen for the first time is noted as new, and the
// change of the topic's entry as a change.
inline void arrive(mqtt_engine::ConnState& s, const std::string& topic, std::string_view payload = "1",
                   bool retain = false, std::size_t samples_per_topic = 10) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload.assign(payload.begin(), payload.end());
    p.retain = retain;
    (void)mqtt_engine::take_message(s, 1'000'000, samples_per_topic, mqtt_engine::Arrival{topic, &p, {}, 1'000, 0, false});
}

}  // namespace mqtt_ui_test
