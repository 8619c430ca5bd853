// What the demo's decoder page offers per protocol kind: the decoders, in the order the page lists
// them, and the sample frames.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/records.hpp>

#include <span>
#include <vector>

namespace halvex::demo::decode {

// Modbus: "mb-rtu", "mb-tcp"; OPC UA: "ua"; MQTT: "mqtt5", "mqtt311", "spb".
std::vector<DecoderInfo> decoders_of(ProtocolKind kind);

// The thirteen sample frames of all kinds, in display order, their bytes as hex text.
std::span<const fixture::SampleFrame> sample_frames();

}  // namespace halvex::demo::decode
