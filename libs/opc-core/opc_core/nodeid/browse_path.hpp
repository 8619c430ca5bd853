// The text of a browse path from the Objects folder, as the views show where a node lies:
// "/Objects/2:Plant/Pump&.1". A segment carries its namespace index ("2:") when it is not 0 or the
// name is empty; the characters of the relative-path syntax in a name are escaped with "&".
#pragma once

#include <opc_core/value.hpp>

#include <span>
#include <string>

namespace opc_core::nodeid::text {

// Appends the path; no segments give "/Objects".
void write_browse_path(std::span<const QualifiedName> segments, std::string& out);

}  // namespace opc_core::nodeid::text
