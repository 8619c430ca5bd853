// The name the simulator's sources log under.
#pragma once

namespace opc_engine::sim {

inline constexpr const char* log_target = "opc_engine::sim";

}  // namespace opc_engine::sim
