// What the session does with each packet the broker sends once the session is up: the checks against
// the limits this client announced (topic aliases, Receive Maximum), the QoS 1 and QoS 2 flows in both
// directions with their pairing tables, subscription answers, keep-alive answers, the broker's
// DISCONNECT, and the close of the connection when the broker breaks the protocol (MQTT 5.0 §4.13:
// DISCONNECT with the reason code, then the stream is shut).
//
// A packet is handled to its end, acknowledgements included, before the next one is read, so that
// acknowledgements leave in the order their packets arrived.
#pragma once

#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/session.hpp>
#include <mqtt_engine/transport.hpp>

#include <mqtt_core/decode.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace mqtt_engine::session {

// Handles one framed packet, decoded or not. None: read on; a failure ends the connection.
asio::awaitable<std::optional<Failure>> handle_inbound(Session& s, Connection& link, std::span<const std::uint8_t> bytes,
                                                       const mqtt_core::Decoded<mqtt_core::DecodedPacket>& decoded);

// Ends the connection for a violation by the broker: DISCONNECT with `code` on MQTT 5 (nothing on
// 3.1.1), the sending side shut; the violation's failure whatever those two steps met.
asio::awaitable<Failure> close_for_violation(Session& s, Connection& link, Failure violation, std::uint8_t code);

// The broker's messages this client has not finished acknowledging: the QoS 2 messages waiting for
// their PUBREL and the PUBACKs held back.
std::uint64_t inbound_in_flight(const Session& s);
// Writes that count into the connection's entry.
void publish_inbound_in_flight(Session& s);

}  // namespace mqtt_engine::session
