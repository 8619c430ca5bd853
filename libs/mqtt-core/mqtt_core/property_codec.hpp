// Reading and writing an MQTT 5 property list on the wire (MQTT 5.0 §2.2.2): a Variable Byte Integer
// Property Length, then the properties, each an identifier byte and a value of the property's data type.
#pragma once

#include <mqtt_core/errors.hpp>
#include <mqtt_core/property.hpp>
#include <mqtt_core/reader.hpp>
#include <mqtt_core/wire_field.hpp>

#include <expected>
#include <span>
#include <string_view>

namespace mqtt_core {

// Reads a Property Length and its properties at the reader's position, checking identifiers, placements
// (the packet type 1 to 15, or 0 for the Will Properties) and repeats. `section` names the section row:
// "Properties" or "Will Properties". On success the reader stands after the last property.
Decoded<Properties> decode_properties(PacketReader& reader, std::string_view section, std::uint8_t placement);

// Appends the Property Length and the properties, in list order and unchecked, to the writer and, when
// it annotates, the rows that explain them. Nothing is appended when it fails.
std::expected<void, EncodeError> encode_properties(std::span<const Property> props, FieldWriter& writer,
                                                   std::string_view section);

}  // namespace mqtt_core
