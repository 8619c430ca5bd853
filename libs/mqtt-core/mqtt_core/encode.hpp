// The packet encoder: a `Packet` into the bytes of one MQTT 3.1.1 or MQTT 5 control packet and, on
// request, the `WireField` rows that explain every byte in the same words and forms as the decoder's,
// so that a packet about to be sent reads like a received one.
#pragma once

#include <mqtt_core/errors.hpp>
#include <mqtt_core/packet.hpp>
#include <mqtt_core/wire_field.hpp>

#include <cstdint>
#include <expected>
#include <vector>

namespace mqtt_core {

struct EncodedPacket {
    std::vector<std::uint8_t> bytes;
    std::vector<WireField> fields;  // empty unless annotating
};

// `version` is ignored for a CONNECT, which is encoded for its own `version`. Lengths are the only
// checks: identifiers, empty subscription lists and topic rules are the callers' business.
std::expected<EncodedPacket, EncodeError> encode_packet_annotated(const Packet& packet, Version version, bool annotate);

std::expected<std::vector<std::uint8_t>, EncodeError> encode_packet(const Packet& packet, Version version);

}  // namespace mqtt_core
