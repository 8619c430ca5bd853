// What the window knows of a connection's address space, derived from the engine's node cache:
// each node's place below the Objects folder and its summary, shared with the snapshot and stamped
// with a generation.
#pragma once

#include <opc_ui/live/item_rows.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::live {

struct NodePlace {
    std::vector<PathStep> path;  // from the first node below the Objects folder down to the node
    std::optional<std::string> owner;
};

struct NodeSummary {
    std::string label;
    std::string browse_name;
    std::vector<opc_core::NodeId> children;
    std::optional<std::string> type_name;
    std::optional<std::vector<PathStep>> path;
    std::uint8_t children_known = 0;
    std::uint8_t node_class = 0;  // 0 none, 1 Object ... 8 View
};

struct NodeIndex {
    std::map<opc_core::NodeId, NodeSummary> nodes;
    std::uint64_t generation = 0;  // 0 for an empty index
};
using SharedNodeIndex = std::shared_ptr<const NodeIndex>;

}  // namespace opc_ui::live
