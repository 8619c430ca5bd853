// What the node views keep of a node's current value, as far as the write editor reads it.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::views {

struct ValueRecord {
    opc_core::NodeId node;
    opc_core::Value value;     // the current value; Null before it was read
    std::string display_text;  // the prepared display text; may be empty
    std::string unit;          // the engineering-unit text; may be empty
    std::vector<opc_core::QualifiedName> browse_path;  // from the Objects folder
    std::string display_name;
    std::uint64_t widget_number = 0;      // tells the record's widgets apart
    std::optional<std::string> extra_text;  // carried along with a write
};

// The last browse-path segment's name, else the display name.
std::string node_label(const ValueRecord& record);

}  // namespace opc_ui::views
