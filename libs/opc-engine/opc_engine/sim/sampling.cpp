#include <opc_engine/sim/sampling.hpp>

namespace opc_engine::sim {

std::vector<std::pair<opc_core::NodeId, opc_core::DataValue>> sampled_items(std::span<const WatchedSignal> signals,
                                                                            std::int64_t now_ms, std::int64_t server_ms,
                                                                            const PlantState& state) {
    std::vector<std::pair<opc_core::NodeId, opc_core::DataValue>> out;
    for (const auto& watched : signals)
        if (watched.signal && watched.use_count > 0)
            out.emplace_back(watched.signal->node_id, watched.signal->data_value(now_ms, server_ms, state));
    return out;
}

}  // namespace opc_engine::sim
