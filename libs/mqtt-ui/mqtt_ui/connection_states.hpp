// How the MQTT plug-in names a connection's state to the shell, and which tab a key opens: the
// state code of a session entry, the "live" rule, and the parsing of an MQTT tab key.
#pragma once

#include <mqtt_ui/ids.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mqtt_ui::proto {

// 0 no session or closed, 1 connecting or reconnecting, 2 up, 3 up on the bench simulator's
// connection, 4 failed for good (its failure says trying again cannot help), 5 failed otherwise.
std::uint8_t connection_state(const mqtt_engine::ConnState* entry, bool sim_profile);

// A saved connection counts as live while its session is up or its entry still holds topics.
bool is_live(const mqtt_engine::ConnState* entry);

// (tab, target) of an MQTT tab key: the map tab by its second part, every other tab by its first.
std::optional<std::pair<WorkspaceTab, std::string>> parse_tab_key(const halvex::TabKey& key);

}  // namespace mqtt_ui::proto
