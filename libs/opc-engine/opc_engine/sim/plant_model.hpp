// The live plant behind the bench server's address space: the signal table, the plant's state
// (pumps, backwashes), the hour of per-second history of the historizing signals, the periodic
// step that pushes due values into the address space, and the push with its two fault effects.
//
// Locks: `lock` guards the state, the backwash deadlines and ids and the history second; it is
// held only to read or change them, never while values are pushed. The history has its own
// reader-writer lock. The address space's lock is taken by the push for its stores.
#pragma once

#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/model.hpp>
#include <opc_engine/sim/node_tally.hpp>

#include <ua/server/address_space.hpp>

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

namespace opc_engine::sim::nodes {

enum class PlantMethod : std::uint8_t { Start = 0, Stop = 1, StartBackwash = 2 };

using Update = std::pair<opc_core::NodeId, opc_core::DataValue>;

inline constexpr std::size_t history_limit = 3600;

class PlantModel {
public:
    PlantModel(std::vector<Signal> signals, std::shared_ptr<const FaultState> faults, std::int64_t start_ms,
               SimClock clock = {});

    std::vector<Signal> signals;
    std::map<opc_core::NodeId, std::size_t> index;
    std::map<opc_core::NodeId, std::pair<PlantMethod, std::size_t>> methods;
    std::shared_ptr<const FaultState> fault_state;
    std::array<std::optional<std::size_t>, 2> running_signal;
    std::array<std::optional<std::size_t>, 2> backwash_signal;
    SimClock clock;

    mutable std::mutex lock;
    std::array<std::optional<std::int64_t>, 2> backwash_deadline;  // steady clock, ms
    PlantState state;
    std::int64_t last_history_second = 0;
    std::uint32_t next_backwash_id = 4182;

    mutable std::shared_mutex history_lock;
    std::map<std::size_t, std::deque<opc_core::DataValue>> history;

    NodeTally tally;

    const Signal* signal(const opc_core::NodeId& node) const;
    PlantState snapshot() const;
    // Fills the hour of history that ends with the start second.
    void fill_history();
    // One step of the generator at `now_ms`: ends due backwashes, pushes the signals whose slot
    // this is (every periodic one with `force`), and appends the history of new seconds.
    void tick(ua::server::AddressSpace& space, std::int64_t now_ms, bool force);

private:
    void append_history(std::int64_t from_second, std::int64_t to_second, const PlantState& snapshot);
};

// The fault effects on updates of the plant's signals: SensorFailure marks F201's turbidity
// Bad_SensorFailure; FrozenTimestamps holds source timestamps at the freeze instant less the lag.
void apply_fault_effects(const PlantModel& model, std::vector<Update>& updates);
// Stores each update in its variable; the caller holds the address space's exclusive lock. The
// subscriptions sample the stored values.
void store_values(ua::server::AddressSpace& space, std::span<const Update> updates);
// Fault effects, then the stores under the address space's lock.
void push_values(const PlantModel& model, ua::server::AddressSpace& space, std::vector<Update> updates);

}  // namespace opc_engine::sim::nodes
