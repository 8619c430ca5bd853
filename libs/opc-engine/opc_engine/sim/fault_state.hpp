// The bench simulator's fault switches as the plant reads them: plain atomics written by whoever
// switches a fault and read without a lock on every push of values.
#pragma once

#include <opc_engine/engine/requests.hpp>

#include <atomic>
#include <cstdint>

namespace opc_engine::sim {

struct FaultState {
    engine::FaultSet faults;                 // bit i: the fault of value i
    std::atomic<std::int64_t> freeze_ms{0};  // when source timestamps froze, ms since the Unix epoch

    bool on(engine::Fault fault) const { return (faults.load() >> static_cast<unsigned>(fault)) & 1u; }
    void set(engine::Fault fault, bool enabled) {
        const auto bit = static_cast<std::uint16_t>(1u << static_cast<unsigned>(fault));
        if (enabled) faults.bits.fetch_or(bit);
        else faults.bits.fetch_and(static_cast<std::uint16_t>(~bit));
    }
};

}  // namespace opc_engine::sim
