// What one recorded packet adds to values.csv and events.csv: value rows from a PUBLISH's payload,
// events for the broker's answer to CONNECT, DISCONNECTs, Sparkplug births and deaths, host STATE
// messages and sequence gaps.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/recording/rows.hpp>

#include <utility>
#include <vector>

namespace mqtt_engine::recording {

struct PacketRows {
    std::vector<ValueRow> values;
    std::vector<EventRow> events;
};

// `mqtt5` is false exactly for a recording of MQTT 3.1.1; a received Sparkplug PUBLISH updates `state`.
PacketRows packet_rows(SparkplugTracker& state, const PacketRecord& record, bool mqtt5);

}  // namespace mqtt_engine::recording
