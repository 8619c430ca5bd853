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

namespace mqtt_ui::decoder {

inline constexpr std::string_view mqtt5_id = "mqtt5";
inline constexpr std::string_view mqtt311_id = "mqtt311";
inline constexpr std::string_view sparkplug_id = "spb";

// The decoder the bytes fit, or none. Two bytes at least. From a first byte of 0x10 on, one whole
// MQTT packet and nothing after it: a CONNECT names its own version; any other packet is MQTT 5
// unless only the MQTT 3.1.1 reading is valid (bytes that read the same under both, such as a
// PINGREQ, count as MQTT 5). Otherwise, for a first byte of 0x08 or 0x12 (the protobuf keys of a
// Sparkplug B payload's timestamp and metrics), a whole payload with at least one metric.
std::optional<std::string> detect(std::span<const std::uint8_t> bytes);

// One part of the verdict line after the title.
struct DecodeNote {
    bool warning = false;
    std::string text;
    friend bool operator==(const DecodeNote&, const DecodeNote&) = default;
};

struct Breakdown {
    bool ok = false;                      // decoded to the end of the packet or payload
    std::string title;                    // "MQTT 5 · PUBLISH", "Sparkplug B · 3 metrics · seq 5"; only when ok
    std::string summary;                  // the packet's one-line description; may be empty
    std::vector<DecodeNote> notes;        // only when ok
    std::vector<std::string> hints;       // only when ok
    std::vector<mqtt_core::WireField> fields;  // what was read, in byte order (also before a failure)
    std::optional<std::string> error;     // the decoder's sentence when it stopped
    std::optional<std::size_t> error_at;  // the byte it stopped at
    std::size_t trailing = 0;             // bytes after the packet that were not read
};

// The bytes taken apart by the decoder of that id ("mqtt5", "mqtt311", "spb"); an unknown id gives
// only an error.
Breakdown decode(std::span<const std::uint8_t> bytes, std::string_view decoder_id);

}  // namespace mqtt_ui::decoder
