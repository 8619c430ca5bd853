// NodeId, ExpandedNodeId and Guid of the OPC UA value model (OPC 10000-3 §8.2, OPC 10000-6 §5.2.2).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_core {

using ByteString = std::vector<std::uint8_t>;

// A GUID as OPC UA fields it: data4 holds its last eight bytes in written order.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend auto operator<=>(const Guid&, const Guid&) = default;
};

// The identifier of a node. The alternatives are in this order on purpose: Numeric, String, Guid,
// Opaque, the order of OPC 10000-3 §8.2.3 (IdType 0 to 3).
using Identifier = std::variant<std::uint32_t, std::string, Guid, ByteString>;

enum class IdentifierKind : std::uint8_t { Numeric = 0, String = 1, Guid = 2, Opaque = 3 };

inline IdentifierKind kind_of(const Identifier& id) { return static_cast<IdentifierKind>(id.index()); }

struct NodeId {
    std::uint16_t namespace_index = 0;
    Identifier identifier = std::uint32_t{0};

    friend auto operator<=>(const NodeId&, const NodeId&) = default;
};

// A NodeId that may name its namespace by URI and live on another server. When `namespace_uri`
// is present it replaces the namespace index of `node_id`; server index 0 is the local server.
struct ExpandedNodeId {
    NodeId node_id;
    std::optional<std::string> namespace_uri;
    std::uint32_t server_index = 0;

    friend auto operator<=>(const ExpandedNodeId&, const ExpandedNodeId&) = default;
};

}  // namespace opc_core
