// The name the connection sources log under.
#pragma once

namespace opc_engine::engine::conn {

inline constexpr const char* log_target = "opc_engine::engine::conn";

}  // namespace opc_engine::engine::conn
