// Display names of the one-byte Return Codes of MQTT 3.1.1 (CONNACK §3.2.2.3, SUBACK §3.9.3) and the
// Reason Codes of MQTT 5 (§2.4), per packet type and version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mqtt_core {

// The name of `code` in a packet of control packet type `type` (1 to 15); "reserved" for an unnamed
// code. Static text, never empty.
std::string_view reason_code_name(std::uint8_t code, std::uint8_t type, bool v5);

// "0x87 Not authorized": the code in two upper-case hexadecimal digits, a blank and its name.
std::string reason_code_label(std::uint8_t code, std::uint8_t type, bool v5);

}  // namespace mqtt_core
