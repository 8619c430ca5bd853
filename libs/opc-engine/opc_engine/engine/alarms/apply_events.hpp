// Events of an event subscription into the connection's alarm state: the condition table (one
// record per ConditionId, at most 10,000, the earliest received evicted first), the event log
// (the newest 2,000) and the bookkeeping of a condition refresh. One batch is one write-lock
// section; the window is woken when the condition summary changed or the connection is watched.
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <vector>

namespace opc_engine::engine::alarms {

// The events of one notification message, each its field values in select-clause order.
using EventBatch = std::vector<std::vector<opc_core::Value>>;

inline constexpr std::uint32_t refresh_start_event_type = 2787;
inline constexpr std::uint32_t refresh_end_event_type = 2788;

struct BatchClock {
    std::chrono::steady_clock::time_point mono;
    WallTime wall;
    static BatchClock now() { return {std::chrono::steady_clock::now(), WallTime::now()}; }
};

void apply_events(shared::Shared& shared, ConnId conn, SubId sub, const std::vector<EventField>& requested,
                  const std::vector<EventField>& accepted, const EventBatch& batch, BatchClock clock = BatchClock::now());

}  // namespace opc_engine::engine::alarms
