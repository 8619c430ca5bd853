// How the MQTT plug-in shows payloads: the shell's notation choice, one for every topic alike.
#pragma once

#include <cstdint>

namespace mqtt_ui::plugin {

enum class PayloadNotation : std::uint8_t {
    Decoded,  // Sparkplug B and JSON decoded, else the text
    Text,     // the payload as it stands, when it is UTF-8
    Hex,      // the bytes
};

}  // namespace mqtt_ui::plugin
