// The connection's packet log: every packet the session writes or reads becomes one row of a list
// bounded by rows (5,000) and by packet bytes (16 MiB), numbered by a sequence that is never reused
// within the entry, with an acknowledgement's row and the row it answers pointing at each other. The
// same locked change counts the traffic of the row's direction.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/shared.hpp>

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mqtt_engine {

namespace session {
struct Session;
}

struct LoggedPacket {
    // The decoded packet; none for bytes that did not decode, which give their type in `raw_type`.
    const mqtt_core::Packet* packet = nullptr;
    std::uint8_t raw_type = 0;
    mqtt_core::Bytes bytes;  // the whole packet as on the wire
    std::string summary;
    std::optional<std::string> topic;
    std::optional<std::uint64_t> answers;  // the row this packet answers
    bool outbound = false;
    // The version the bytes were decoded as; none: the session's. A broker that speaks only MQTT
    // 3.1.1 refuses an MQTT 5 CONNECT with a CONNACK of its own version.
    std::optional<mqtt_core::Version> version = std::nullopt;
};

// Builds the row's fields that come from the packet itself.
PacketRecord packet_record(const LoggedPacket& input, bool mqtt5);

// Appends the row and counts it; `further` makes the caller's own change of the entry in the same
// locked change, and fills in `delivered` when it delivers a message (see EngineShared::change_conn).
// The row's sequence number, or none when the connection's entry is gone (nothing is logged then
// and nobody is notified).
std::optional<std::uint64_t> log_packet(session::Session& s, LoggedPacket input,
                                        const std::function<void(ConnState&, PacketRecord&)>& further = {},
                                        const shared::TopicChange* delivered = nullptr);

}  // namespace mqtt_engine
