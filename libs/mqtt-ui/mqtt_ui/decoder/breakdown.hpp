// The MQTT plug-in's offline decoders on pasted bytes: which of the three fits (an MQTT 5 packet, an
// MQTT 3.1.1 packet, a Sparkplug B payload) and the breakdown the decoder page shows. The bytes come
// from a user's paste, so nothing here trusts them: both readers check every length against the
// input and stop with a sentence at the first byte that does not fit.
#pragma once

#include <mqtt_core/wire_field.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::proto::decoder {

inline constexpr std::string_view mqtt5_id = "mqtt5";
inline constexpr std::string_view mqtt311_id = "mqtt311";
inline constexpr std::string_view sparkplug_id = "spb";

// The decoder the bytes fit, or none. One whole MQTT packet and nothing after it: a CONNECT names its
// own version; any other packet is MQTT 5 unless only the MQTT 3.1.1 reading is valid (bytes that
// read the same under both, such as a PINGREQ, count as MQTT 5). Otherwise a whole Sparkplug B
// payload that carries a timestamp, a metric or a sequence number.
std::optional<std::string> detect(std::span<const std::uint8_t> bytes);

struct Breakdown {
    std::string title;                    // "PUBLISH · MQTT 5.0", "Sparkplug B payload"; empty when nothing read
    std::string summary;                  // the packet's one-line description; may be empty
    std::vector<mqtt_core::WireField> fields;  // what was read, in byte order (also before a failure)
    std::optional<std::string> error;     // the first problem, with the byte it is at
    std::optional<std::size_t> error_at;  // that byte
    std::size_t trailing = 0;             // bytes after the packet that were not read
    std::optional<std::string> note;      // a CONNECT of the other version, read as its own
};

// The bytes taken apart by the decoder of that id ("mqtt5", "mqtt311", "spb"); an unknown id gives
// only an error.
Breakdown decode(std::span<const std::uint8_t> bytes, std::string_view decoder_id);

}  // namespace mqtt_ui::proto::decoder
