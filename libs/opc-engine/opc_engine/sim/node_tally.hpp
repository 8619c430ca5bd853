// The count of the nodes the plant's builder put into the address space. A node the address
// space refuses is logged by its NodeId and left out; the build goes on without it, so the count
// at the end is what really went in.
#pragma once

#include <opc_core/node_id.hpp>

#include <cstdint>

namespace opc_engine::sim::nodes {

struct NodeTally {
    std::uint64_t nodes = 0;  // inserted so far
};

// After each insertion: counts an inserted node; logs a refused one (error level, target
// opc_engine::sim::nodes, with its NodeId text).
void note_insert(NodeTally& tally, bool inserted, const opc_core::NodeId& node);

}  // namespace opc_engine::sim::nodes
