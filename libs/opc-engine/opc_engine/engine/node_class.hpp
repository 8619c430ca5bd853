// A node's class as the engine keeps it: the position of its OPC UA NodeClass bit plus one
// (Object, bit 0, is 1; View, bit 7, is 8); Unspecified when the server named none or no single bit.
#pragma once

#include <cstdint>

namespace opc_engine::engine::shared {

enum class NodeClass : std::uint8_t {
    Unspecified = 0,
    Object = 1,
    Variable = 2,
    Method = 3,
    ObjectType = 4,
    VariableType = 5,
    ReferenceType = 6,
    DataType = 7,
    View = 8,
};

}  // namespace opc_engine::engine::shared
