// How the MQTT plug-in names a connection's state to the shell: the state code of a session entry
// and the "live" rule.
#pragma once

#include <mqtt_ui/plugin/ids.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <halvex/records.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mqtt_ui::proto {

// NotConnected without a session or closed, Connecting also while reconnecting, Serving when up on
// the bench simulator's connection, Failed when its failure says trying again cannot help,
// FailedOther for any other failure.
halvex::LinkState connection_state(const mqtt_engine::ConnState* entry, bool sim_profile);

// Up, on a broker or on the bench simulator's.
constexpr bool is_up(halvex::LinkState state) {
    return state == halvex::LinkState::Connected || state == halvex::LinkState::Serving;
}

// A saved connection counts as live while its session is up or its entry still holds topics.
bool is_live(const mqtt_engine::ConnState* entry);

}  // namespace mqtt_ui::proto
