// One network connection of a broker session, from opening the stream to its end: the transport, the
// CONNECT and CONNACK exchange, then the main loop that frames and handles what the broker sends,
// carries out the session's commands and keeps the connection alive with PINGREQ (MQTT 5.0 §3.1.2.10:
// a PINGREQ once the keep alive has passed without a packet sent; the broker then has one more keep
// alive to answer it).
//
// The read under way is never raced against a timer or a command: it runs as a task of its own (an
// OpenSSL stream cannot be used again after a cancelled read) and the loop waits for whichever of the
// read, a command and the keep-alive deadline is ready first, looking at them in a random order so
// that a steady flow on one cannot starve the others.
#pragma once

#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/session.hpp>
#include <mqtt_engine/transport.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>

namespace mqtt_engine::session {

// Longest wait when the keep alive in effect is 0.
inline constexpr std::chrono::seconds idle_ping_after{3'600};
// Bytes taken from the stream per read.
inline constexpr std::size_t read_chunk = 65'536;

// Runs one connection. `was_up` is the session task's flag: set once a CONNACK is accepted.
asio::awaitable<SessionEnd> session_loop(Session& s, bool& was_up);

// The rebirth request for a Sparkplug edge node: NCMD "Node Control/Rebirth" = true, timestamped now.
Outgoing rebirth_request(const std::string& group, const std::string& node, std::int64_t now_ms);

}  // namespace mqtt_engine::session
