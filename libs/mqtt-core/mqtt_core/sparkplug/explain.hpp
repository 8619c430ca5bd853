// How a PUBLISH payload is shown: the rows under a packet's "Payload" section (a Sparkplug B payload
// explained field by field, anything else as one row), and the one-line description of any payload
// that lists, tables and inspectors show.
#pragma once

#include <mqtt_core/wire_field.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_core::sparkplug::pb {

// The rows a packet's explanation takes for its payload, offsets counted from the packet's (or the
// body's) first byte: `offset` is where the payload starts. A payload on a Sparkplug B message topic
// is explained by the protobuf reader; a reading that stops early ends in a "protobuf stops here" row.
std::vector<WireField> explain_publish_payload(std::span<const std::uint8_t> payload, std::size_t offset,
                                               std::optional<std::string_view> topic, bool retain);

}  // namespace mqtt_core::sparkplug::pb

namespace mqtt_core {

// One line for a payload: "Sparkplug B · 3 metrics · seq 4" on a Sparkplug topic, the first 16 bytes
// in hex for binary, else the text with its white space collapsed and cut to `max_chars` characters.
std::string describe_payload(std::span<const std::uint8_t> payload, std::optional<std::string_view> topic,
                             std::size_t max_chars);

}  // namespace mqtt_core
