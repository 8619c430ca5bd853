// A project tag's current value from what an MQTT session has already received: a JSON value of a
// topic's last message, or a Sparkplug B metric of the session's births and data. Nothing is sent.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <halvex/project_records.hpp>

#include <halvex/compare_values.hpp>

#include <cstdint>

namespace mqtt_ui::proto {

// A JSON value older than this is stale.
inline constexpr std::int64_t tag_stale_after_ms = 15'000;

// The reading of an MQTT address at `now_ms`: a value, or a problem that says why there is none.
halvex::Reading read_mqtt_tag(const mqtt_engine::ConnState& session, const halvex::project::MqttAddress& address,
                                   std::int64_t now_ms);

}  // namespace mqtt_ui::proto
