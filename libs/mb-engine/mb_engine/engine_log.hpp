#pragma once

namespace mb_engine::engine {

// The log target of the engine's loop, its start and stop, and the simulator's supervision.
inline constexpr const char* log_target = "mb_engine::engine";

}  // namespace mb_engine::engine
