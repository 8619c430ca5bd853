// The name the subscription sources log under.
#pragma once

namespace opc_engine::engine::sub {

inline constexpr const char* log_target = "opc_engine::engine::sub";

}  // namespace opc_engine::engine::sub
