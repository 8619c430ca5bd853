// A node's class as the engine and the UI keep it: the position of its OPC UA NodeClass bit plus one
// (Object, bit 0, is 1; View, bit 7, is 8); Unspecified when the server named none or no single bit.
// The NodeClass value on the wire is that bit; the two conversions below are the only crossing.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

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

// The class a NodeClass value on the wire names; none unless exactly one of bits 0 to 7 is set.
constexpr std::optional<NodeClass> node_class_of_mask(std::int64_t mask) {
    if (mask <= 0 || mask > 128 || !std::has_single_bit(static_cast<std::uint64_t>(mask))) return std::nullopt;
    return static_cast<NodeClass>(std::countr_zero(static_cast<std::uint64_t>(mask)) + 1);
}

// The NodeClass value on the wire of a class: its bit, 0 for Unspecified.
constexpr std::int32_t node_class_mask(NodeClass node_class) {
    if (node_class == NodeClass::Unspecified) return 0;
    return std::int32_t{1} << (std::to_underlying(node_class) - 1);
}

}  // namespace opc_engine::engine::shared
