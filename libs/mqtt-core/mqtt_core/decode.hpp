// The packet decoder: the bytes of one MQTT 3.1.1 or MQTT 5 control packet into a `Packet`, checking
// what the standards call a Malformed Packet or a Protocol Error wherever the packet alone shows it,
// and, on request, explaining every byte it read as `WireField` rows.
#pragma once

#include <mqtt_core/packet.hpp>
#include <mqtt_core/reader.hpp>
#include <mqtt_core/wire_field.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mqtt_core {

struct DecodeOptions {
    // The Topic Name a Topic Alias stands for: used only to explain the payload of a PUBLISH whose own
    // Topic Name is empty, so that a Sparkplug B payload sent by alias is still recognised.
    std::optional<std::string> alias_topic;
    Version version = Version::V5;  // for every packet but CONNECT, which carries its own
    bool annotate = false;          // build the `WireField` rows
};

struct DecodedPacket {
    std::vector<WireField> fields;  // in byte order; empty unless annotating
    Packet packet;
    std::size_t length = 0;    // fixed header plus Remaining Length
    std::size_t trailing = 0;  // input bytes after the packet (only the first packet is decoded)
    Version version = Version::V5;
};

// Decodes the packet that starts at the input's first byte.
Decoded<DecodedPacket> decode_packet(std::span<const std::uint8_t> bytes, const DecodeOptions& options);

// For bytes of either version (pasted bytes, the connection test): a CONNECT decides by its protocol
// level; anything else is read as MQTT 5 and, when that does not give exactly one valid packet, as
// MQTT 3.1.1. Always annotated.
Decoded<DecodedPacket> decode_packet_any_version(std::span<const std::uint8_t> bytes);

// The value of a Subscription Options (MQTT 5) or Requested QoS (MQTT 3.1.1) field.
std::string subscription_options_text(std::uint8_t options, Version version);

// "3 (MQTT 3.1)", "4 (MQTT 3.1.1)", "5 (MQTT 5.0)", "7 (unknown)".
std::string protocol_level_text(std::uint8_t level);

// The Connect Flags byte bit by bit: "0xC2 · user 1 · password 1 · will retain 0 · will QoS 0 · will 0 ·
// clean start 1", with " · reserved bit set (Malformed)" when bit 0 is set.
std::string connect_flags_text(std::uint8_t flags, Version version);

// The body of a CONNECT (everything after the fixed header) at the reader's position.
Decoded<Connect> decode_connect_body(PacketReader& reader);

// Whether a CONNECT failed to decode because of the protocol version it asks for (a level other
// than 4 and 5, or MQTT 3.1's "MQIsdp"): the one failure a server answers with its version code.
bool unsupported_version(const DecodeError& error);

}  // namespace mqtt_core
