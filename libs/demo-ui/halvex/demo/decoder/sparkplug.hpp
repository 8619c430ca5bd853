// Header fields of a Sparkplug B payload, walked as protobuf fields: the timestamp, the sequence
// number and how many metrics it holds.
#pragma once

#include <halvex/demo/decoder/readers.hpp>
#include <halvex/demo/decoder/rows.hpp>

#include <cstdint>
#include <string>

namespace halvex::demo::decode {

// Milliseconds since 1970-01-01 00:00 UTC in the proleptic Gregorian calendar,
// "2026-10-19T15:31:04.798Z"; values before 1970 give earlier dates. Any value has a text.
std::string utc_millis_text(std::int64_t ms);

// "spb": whether the fields make a whole message, the timestamp and seq rows as met, the metrics.
Rows sparkplug_rows(Bytes bytes);

}  // namespace halvex::demo::decode
