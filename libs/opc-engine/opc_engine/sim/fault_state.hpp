// The bench simulator's faults: the seven misbehaviours a user can switch on, the set of those
// switched on, and the live fault state one running simulator shares between the UI, the engine
// and its own tasks. The set is one atomic word, so a switch of one fault never loses a switch of
// another made at the same time from another thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace opc_engine::sim {

// The value is the fault's bit in a set, and its place in the simulator panel's list.
enum class Fault : std::uint8_t {
    SensorFailure = 0,
    FrozenTimestamps = 1,
    ReviseSampling = 2,
    LosePublishResponse = 3,
    ShortTokenLifetime = 4,
    ExpiredCertificate = 5,
    RejectClientCertificates = 6,
};
inline constexpr std::array<Fault, 7> all_faults{Fault::SensorFailure,       Fault::FrozenTimestamps,
                                                 Fault::ReviseSampling,      Fault::LosePublishResponse,
                                                 Fault::ShortTokenLifetime,  Fault::ExpiredCertificate,
                                                 Fault::RejectClientCertificates};
inline constexpr std::uint16_t fault_bits_mask = 0x7F;

// "ExpiredCertificate" for debug texts, "expired-certificate" for settings and messages.
std::string_view fault_name(Fault fault);
std::string_view fault_identifier(Fault fault);

constexpr std::uint16_t fault_bit(Fault fault) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(fault)); }

// A set of faults; bits past the seven faults are kept as given but mean nothing and never show.
struct FaultSet {
    std::uint16_t bits = 0;

    constexpr bool has(Fault fault) const { return (bits & fault_bit(fault)) != 0; }
    constexpr std::uint16_t shown() const { return bits & fault_bits_mask; }
    friend constexpr bool operator==(FaultSet, FaultSet) = default;
};

// "FaultSet(5)": the defined bits only.
std::string debug_text(FaultSet set);

// The live faults of one running simulator.
struct FaultState {
    std::atomic<std::uint16_t> faults{0};
    // When source timestamps froze, ms since 1970; 0 until FrozenTimestamps is first switched on.
    std::atomic<std::uint64_t> frozen_at_ms{0};
    // Publish responses with notifications counted while LosePublishResponse was on, over every
    // client connection.
    std::atomic<std::uint64_t> publish_count{0};

    FaultSet load() const { return FaultSet{faults.load()}; }
    bool on(Fault fault) const { return load().has(fault); }

    // Switches one fault; only the defined bits stay in the set. Switching FrozenTimestamps on
    // while it is off records `wall_ms` (ms since 1970) as the freeze instant, cut to a multiple
    // of 50. True when the set changed.
    bool set(Fault fault, bool enabled, std::int64_t wall_ms);
};

// The freeze instant of a wall-clock reading: cut to a multiple of 50 ms, 0 before 1970.
std::uint64_t freeze_instant(std::int64_t wall_ms);

// A fresh state with every fault of `initial` switched on, in bit order, at `wall_ms`.
std::shared_ptr<FaultState> new_fault_state(FaultSet initial, std::int64_t wall_ms);

}  // namespace opc_engine::sim
