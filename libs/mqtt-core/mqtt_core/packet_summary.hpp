// The one-line description of a packet that the packet log and the recordings library show beside
// its bytes: "sensor-7 · keep-alive 60 s", "ack 7 · 0x10 No matching subscribers", "empty · clears the
// retained message".
#pragma once

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_core {

// `topic` replaces a PUBLISH's own topic (the topic a topic alias stood for); `keep_alive_s` is the keep
// alive in effect, which a PINGREQ's line names. May be empty (PINGRESP, a 3.1.1 UNSUBACK).
std::string packet_summary(const Packet& packet, std::optional<std::string_view> topic, Version version,
                           std::uint16_t keep_alive_s);

// Absent stays absent; a Reason String becomes " · \"text\"".
std::optional<std::string> reason_suffix(const std::optional<std::string>& reason_string);

}  // namespace mqtt_core
