// A project tag's address as the demo writes it in its current notation: Modbus registers 0-based,
// 1-based or as 4xxxx, OPC UA NodeIds by namespace index, URI or browse path, MQTT topics with their
// metric or JSON path.
#pragma once

#include <halvex/project_records.hpp>

#include <string>
#include <string_view>

namespace halvex::demo {

// An unknown notation writes the address in its plain form (0-based, the NodeId by index).
std::string address_text(std::string_view notation, const project::ProjectTag& tag);

}  // namespace halvex::demo
