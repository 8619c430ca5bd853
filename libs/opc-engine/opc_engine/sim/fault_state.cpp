/*
 * Switches faults with a compare-and-swap loop over one atomic word and turns faults into their
 * names. A new state goes through the same `set` as a live switch, so a fault that starts switched
 * on gets its freeze instant the same way.
 */
#include <opc_engine/sim/fault_state.hpp>

#include <fmt/format.h>

namespace opc_engine::sim {

std::string_view fault_name(Fault fault) {
    // Indexed by the enum's value, so the order must follow `Fault`; the same holds for the
    // identifiers below.
    static constexpr std::array<std::string_view, 7> names{"SensorFailure",       "FrozenTimestamps",  "ReviseSampling",
                                                           "LosePublishResponse", "ShortTokenLifetime", "ExpiredCertificate",
                                                           "RejectClientCertificates"};
    return names[static_cast<std::size_t>(fault)];
}

std::string_view fault_identifier(Fault fault) {
    static constexpr std::array<std::string_view, 7> names{"sensor-failure", "frozen-timestamps",   "revise-sampling",
                                                           "lose-publish",   "short-token",         "expired-certificate",
                                                           "reject-clients"};
    return names[static_cast<std::size_t>(fault)];
}

std::string debug_text(FaultSet set) { return fmt::format("FaultSet({})", set.shown()); }

std::uint64_t freeze_instant(std::int64_t wall_ms) {
    if (wall_ms < 0) return 0;
    // The remainder is taken off, so 1234 gives 1234 - 34 = 1200.
    return static_cast<std::uint64_t>(wall_ms - wall_ms % 50);
}

bool FaultState::set(Fault fault, bool enabled, std::int64_t wall_ms) {
    const std::uint16_t bit = fault_bit(fault);
    std::uint16_t old = faults.load();
    // Recorded before the bit goes on, so that whoever sees the fault on reads its instant.
    if (fault == Fault::FrozenTimestamps && enabled && !(old & bit)) frozen_at_ms.store(freeze_instant(wall_ms));
    std::uint16_t next = 0;
    // A failed exchange reloads `old`, so `next` is worked out again from the current set and
    // another thread's bit survives. Switching on a fault that is already on leaves `next` equal
    // to `old`, and the result is false.
    do {
        next = static_cast<std::uint16_t>((enabled ? old | bit : old & ~bit) & fault_bits_mask);
    } while (!faults.compare_exchange_weak(old, next));
    return next != old;
}

std::shared_ptr<FaultState> new_fault_state(FaultSet initial, std::int64_t wall_ms) {
    auto state = std::make_shared<FaultState>();
    for (Fault fault : all_faults)
        if (initial.has(fault)) state->set(fault, true, wall_ms);
    return state;
}

}  // namespace opc_engine::sim
