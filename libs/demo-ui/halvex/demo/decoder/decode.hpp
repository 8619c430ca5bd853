// Decoding pasted bytes with one of the demo's decoders, and guessing which one fits: pure functions
// of the decoder id (or the plug-in's kind) and the bytes.
#pragma once

#include <halvex/demo/decoder/readers.hpp>
#include <halvex/demo/decoder/rows.hpp>

#include <halvex/protocol_kind.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace halvex::demo::decode {

// The rows of `bytes` read by the decoder `decoder_id` ("mb-rtu", "mb-tcp", "ua", "mqtt5",
// "mqtt311", "spb"); any other id gives the single verdict "unknown mode {id}".
Rows decode(std::string_view decoder_id, Bytes bytes);

// The decoder of the kind that the bytes look like: a Modbus TCP ADU before an RTU frame with a
// good CRC, an OPC UA TCP chunk not longer than its MessageSize, one whole MQTT packet ("mqtt311"
// for a CONNECT of protocol level 4). Nothing when none fits; a Sparkplug payload is never guessed.
std::optional<std::string> detect(ProtocolKind kind, Bytes bytes);

}  // namespace halvex::demo::decode
