#pragma once
// The MQTT 5 reason codes the session sends in its own DISCONNECT and acknowledgements.

#include <cstdint>

namespace mqtt_engine::session::reason {

inline constexpr std::uint8_t normal_disconnection = 0x00;
inline constexpr std::uint8_t disconnect_with_will = 0x04;
// Codes from here up are failures.
inline constexpr std::uint8_t failure_threshold = 0x80;
inline constexpr std::uint8_t malformed_packet = 0x81;
inline constexpr std::uint8_t protocol_error = 0x82;
inline constexpr std::uint8_t packet_id_not_found = 0x92;
inline constexpr std::uint8_t receive_maximum_exceeded = 0x93;
inline constexpr std::uint8_t topic_alias_invalid = 0x94;
inline constexpr std::uint8_t packet_too_large = 0x95;

}  // namespace mqtt_engine::session::reason
