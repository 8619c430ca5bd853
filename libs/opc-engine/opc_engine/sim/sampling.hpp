// The sampling step that gives the current values of the signals clients watch.
#pragma once

#include <opc_engine/sim/model.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace opc_engine::sim {

// A signal with the number of monitored items that sample it.
struct WatchedSignal {
    const Signal* signal = nullptr;
    std::uint32_t use_count = 0;
};

// The node and DataValue at `now_ms` of every signal that something samples, in order; server
// timestamps are `server_ms`.
std::vector<std::pair<opc_core::NodeId, opc_core::DataValue>> sampled_items(std::span<const WatchedSignal> signals,
                                                                            std::int64_t now_ms, std::int64_t server_ms,
                                                                            const PlantState& state);

}  // namespace opc_engine::sim
