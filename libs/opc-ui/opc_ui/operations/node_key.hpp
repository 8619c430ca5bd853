// The key of every per-node table of the operations: a saved connection's profile id and a node of
// its server.
#pragma once

#include <opc_core/node_id.hpp>

#include <compare>
#include <string>

namespace opc_ui::operations {

struct NodeKey {
    std::string profile;
    opc_core::NodeId node;
    friend bool operator==(const NodeKey&, const NodeKey&) = default;
    friend auto operator<=>(const NodeKey& a, const NodeKey& b) {
        if (auto c = a.profile <=> b.profile; c != 0) return c;
        if (a.node < b.node) return std::strong_ordering::less;
        if (b.node < a.node) return std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }
};

}  // namespace opc_ui::operations
