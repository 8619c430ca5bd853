// Header fields of one MQTT control packet (3.1.1 or 5): the fixed header, and the variable header
// fields of PUBLISH, CONNACK, SUBSCRIBE and UNSUBSCRIBE.
#pragma once

#include <halvex/demo/decoder/readers.hpp>
#include <halvex/demo/decoder/rows.hpp>

#include <cstdint>
#include <optional>

namespace halvex::demo::decode {

struct FixedHeader {
    std::uint32_t remaining_length = 0;
    std::uint8_t type = 0;    // 1-15
    std::uint8_t flags = 0;   // 0-15
    std::uint8_t length = 0;  // of the fixed header, 2-5 bytes
    bool operator==(const FixedHeader&) const = default;
};

// The fixed header when the bytes are exactly one packet: a type other than 0, flags that fit the
// type, a Remaining Length of one to four bytes, and exactly that many bytes after the header.
std::optional<FixedHeader> mqtt_fixed_header(Bytes bytes);

enum class MqttVersion : std::uint8_t { V311, V5 };

// "mqtt311" and "mqtt5": the packet's type, flags, Remaining Length and header fields.
Rows mqtt_rows(Bytes bytes, MqttVersion version);

}  // namespace halvex::demo::decode
