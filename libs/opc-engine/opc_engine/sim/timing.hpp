// The periods the simulator's background work keeps.
#pragma once

#include <chrono>

namespace opc_engine::sim {

// How often the value generator steps and how often the alarm script is advanced.
inline constexpr std::chrono::milliseconds generator_period{50};
inline constexpr std::chrono::milliseconds alarm_period{250};

// How long an accept loop waits before accepting again after an accept failed.
inline constexpr std::chrono::milliseconds accept_retry{50};

}  // namespace opc_engine::sim
