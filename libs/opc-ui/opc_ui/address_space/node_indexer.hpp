// Keeps each connection's node places and node index in the live cache in step with the engine's
// node cache. A large address space is indexed on a worker: the window goes on showing the index it
// has until the new one is put in, so a 100,000-node browse never stalls a frame.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>

#include <array>
#include <cstdint>
#include <functional>

namespace opc_ui::address_space {

// The node cache's change counter and size and the entry's metadata version.
std::array<std::uint64_t, 3> index_stamps_of(const live::LiveEntry& entry,
                                             const opc_engine::engine::shared::ConnRecord& record);

// Nothing while the stamps stored for the connection stand or a build for it runs. A node cache of
// fewer than `inline_index_nodes` nodes is indexed at once; a larger one is copied and indexed on a
// worker ("opc-node-index") that calls `wake` when it is done. A worker that cannot be started
// leaves the index as it is until the cache changes again.
void index_nodes(live::LiveCache& cache, const live::LiveEntry& entry, const opc_engine::engine::shared::ConnRecord& record,
                 const std::function<void()>& wake);

// Puts in every build that finished (a worker that ended without an answer is forgotten); true when
// an index was put in, so that the snapshot is rebuilt with it.
bool take_node_indexes(live::LiveCache& cache);

}  // namespace opc_ui::address_space
