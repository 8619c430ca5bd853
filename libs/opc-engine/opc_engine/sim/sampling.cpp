#include <opc_engine/sim/sampling.hpp>

namespace opc_engine::sim {
namespace {

constexpr std::int64_t freeze_grid_ms = 50;

}  // namespace

std::shared_ptr<FaultState> new_fault_state(std::uint16_t faults, std::int64_t (*wall_ms)()) {
    auto state = std::make_shared<FaultState>();
    for (unsigned bit = 0; bit <= 6; ++bit) {
        if (!((faults >> bit) & 1u)) continue;
        const auto fault = static_cast<engine::Fault>(bit);
        if (fault == engine::Fault::FrozenTimestamps && !state->on(fault)) {
            const std::int64_t now = std::max<std::int64_t>(wall_ms(), 0);
            state->freeze_ms = now - now % freeze_grid_ms;
        }
        state->set(fault, true);
    }
    return state;
}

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
