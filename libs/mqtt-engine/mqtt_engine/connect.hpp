// The CONNECT of a connection attempt, built from the session's settings, and the wait for the
// broker's CONNACK: a refusal ends the attempt with the broker's reason; an acceptance fixes the
// limits in effect and brings the session up (in-flight publishes and unconfirmed unsubscribes sent
// again or forgotten, subscriptions sent, the Sparkplug host's birth published, queued publishes released).
#pragma once

#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/session.hpp>
#include <mqtt_engine/transport.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_engine {

struct BuiltConnect {
    mqtt_core::Connect connect;  // what the broker receives
    mqtt_core::Connect masked;   // the same with every password byte replaced by "*": what is logged
    std::vector<std::string> notes;  // added to the connection's notices when the CONNECT is logged
};

// `now_ms` is the timestamp of a Sparkplug host's STATE death.
BuiltConnect build_connect(const SessionSettings& settings, std::int64_t now_ms);

// The payload of a Sparkplug host's STATE message: {"online":true,"timestamp":T}.
std::string sparkplug_state_payload(bool online, std::int64_t time_ms);

// The limits in effect after an accepted CONNACK (MQTT 5.0 §3.2.2.3); a 3.1.1 CONNACK gives the defaults.
// `requested_client_id` is the client id the CONNECT carried.
Negotiated negotiated_from(const mqtt_core::ConnAck& connack, const SessionSettings& settings,
                           std::string_view requested_client_id);

// Sends the CONNECT, waits for the CONNACK and applies it. `was_up` says whether a session of this
// task had been up before (a reconnect is counted) and is set. None on success: the session is up.
asio::awaitable<std::optional<Failure>> connect_session(session::Session& s, Connection& link, bool& was_up);

}  // namespace mqtt_engine
