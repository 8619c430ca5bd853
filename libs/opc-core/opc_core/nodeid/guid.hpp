// GUID text: 8-4-4-4-12 hexadecimal digits (OPC 10000-6 §5.1.3 shows the same layout).
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/nodeid/error.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace opc_core::nodeid::guid {

// Appends the 36-character uppercase form, e.g. 72962B91-FA75-4AE6-8D28-B404DC7DAF63.
void write_guid(std::string& out, const Guid& guid);

// Reads exactly 36 characters of either case; `offset` is where `text` starts in the whole entry.
std::expected<Guid, NodeIdTextError> parse_guid(std::string_view text, std::size_t offset);

}  // namespace opc_core::nodeid::guid
