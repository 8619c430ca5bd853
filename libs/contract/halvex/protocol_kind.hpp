// The protocols the workbench speaks, and each one's code, file text, name, glyph and blurb: the one
// table the contract, the shell's pages and the plug-ins read them from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvex {

// One icon-font glyph (a UTF-8 encoded code point of the Lucide font), given as one of the
// constants of tessel_ui/icons.hpp. Always a view of a constant text (a literal), so a record may
// hold it beyond the call that made it.
using Glyph = std::string_view;

// A protocol, and a plug-in's place in the registry: plug-ins are kept in this order.
enum class ProtocolKind : std::uint8_t { Modbus = 0, OpcUa = 1, Mqtt = 2 };

inline constexpr std::size_t protocol_kind_count = 3;

struct ProtocolInfo {
    std::string_view code;   // "MB", "UA", "MQ": the two-letter mark beside a connection's name
    std::string_view text;   // "modbus", "opcua", "mqtt": the kind as files store it
    std::string_view name;   // "Modbus", "OPC UA", "MQTT": the name as the user reads it
    Glyph glyph;             // U+E038 Modbus, U+E156 OPC UA, U+E404 MQTT
    std::string_view blurb;  // the one line under the name in the protocol picker
};

const ProtocolInfo& protocol_info(ProtocolKind kind);

inline std::string_view protocol_code(ProtocolKind kind) { return protocol_info(kind).code; }
inline std::string_view kind_text(ProtocolKind kind) { return protocol_info(kind).text; }
inline std::string_view protocol_name(ProtocolKind kind) { return protocol_info(kind).name; }
// Shared by the real plug-in and the demo of the kind.
inline Glyph protocol_icon(ProtocolKind kind) { return protocol_info(kind).glyph; }
inline std::string_view protocol_blurb(ProtocolKind kind) { return protocol_info(kind).blurb; }

}  // namespace halvex
