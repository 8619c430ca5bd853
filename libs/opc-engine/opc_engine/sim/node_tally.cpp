/*
 * Counts a node only when its insertion succeeded and logs a refused one with its id, leaving the
 * tally as it was.
 */
#include <opc_engine/sim/node_tally.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/log.hpp>

namespace opc_engine::sim::nodes {

void note_insert(NodeTally& tally, bool inserted, const opc_core::NodeId& node) {
    if (inserted) {
        ++tally.nodes;
        return;
    }
    HVX_ERROR("opc_engine::sim::nodes", "simulator: node was not inserted",
              {"node", opc_core::nodeid::text::node_id_text(node)});
}

}  // namespace opc_engine::sim::nodes
