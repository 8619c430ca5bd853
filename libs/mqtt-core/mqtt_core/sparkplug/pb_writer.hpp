// The Sparkplug B payload writer and the construction of metrics from typed values. What it writes
// reads back through the payload reader to the same payload.
#pragma once

#include <mqtt_core/sparkplug/payload.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace mqtt_core::sparkplug {

// The value one-of for a typed value under a datatype, or none when that datatype cannot carry it:
// a number outside the datatype's range (300 as UInt8, 1000 as Int8), a negative number as unsigned,
// a text as a number, a decoded DataSet or Template. Floats convert to integers cut toward zero and
// saturated at the 64-bit limits; NaN converts to 0.
std::optional<MetricValue> metric_value_from_typed(TypedValue value, DataType datatype);

}  // namespace mqtt_core::sparkplug

namespace mqtt_core::sparkplug::pb {

// The protobuf bytes of a payload, fields in ascending order, each only when present.
std::vector<std::uint8_t> encode_payload(const Payload& payload);

}  // namespace mqtt_core::sparkplug::pb
