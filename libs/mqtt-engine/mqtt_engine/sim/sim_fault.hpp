// The faults a user switches on in the bench simulator, to provoke what a client must survive.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mqtt_engine::sim {

enum class SimFault : std::uint8_t {
    DropSparkplugMessage = 0,
    KillEdgeNode = 1,
    RetainedStorm = 2,
    SlowConsumer = 3,
    BrokerRestart = 4,
};

inline constexpr std::size_t sim_fault_count = 5;

}  // namespace mqtt_engine::sim
