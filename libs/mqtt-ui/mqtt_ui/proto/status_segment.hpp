// The MQTT part of the status bar for a connection's tab: protocol version and TLS, and while the
// session is up its message rate and keep-alive with the last round trip; the broker URL at the
// right; the wording of the live-plant guard.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <halvex/records.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace mqtt_ui::proto {

// Empty without a profile. `client_certificate`: the profile logs in with a client certificate that
// could be read. `inbound_rate`: the session's rate as counted already; without it it is counted here.
std::vector<halvex::StatusSegment> status_segments(const store::Profile* profile, const mqtt_engine::ConnState* session,
                                                   bool client_certificate, std::int64_t now_ms,
                                                   std::optional<double> inbound_rate = std::nullopt);

}  // namespace mqtt_ui::proto
