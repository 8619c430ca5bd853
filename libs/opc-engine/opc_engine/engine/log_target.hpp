// The name the engine's own sources log under.
#pragma once

namespace opc_engine::engine {

inline constexpr const char* log_target = "opc_engine::engine";

}  // namespace opc_engine::engine
