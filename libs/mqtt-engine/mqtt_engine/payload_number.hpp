// Whether a received payload carries one number, for the numeric history a session keeps per topic:
// plain decimal text ("21.5", " 42 "), or a small JSON object such as {"ts": 1700000000000, "v": 21.5}.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace mqtt_engine {

// The number, or none: for text that is not UTF-8, not finite, or neither a decimal number nor a JSON
// object with a numeric member other than "ts" (the first such member counts).
std::optional<double> payload_number(std::span<const std::uint8_t> payload);

}  // namespace mqtt_engine
