// Bus statistics of one connection: the samples the exchanges leave and the figures the views show.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace mb_engine::stats {

struct UnitShare {
    float busy_ms = 0;
    float share_pct = 0;
    std::uint8_t unit = 0;
    friend bool operator==(const UnitShare&, const UnitShare&) = default;
};

// What the connection model shows; `inter_frame_us` and `char_time_us` are the line timing the
// connection task works with.
struct BusFigures {
    std::vector<UnitShare> unit_shares;  // sorted by unit
    float occupancy_pct = 0;
    float cycle_ms = 0;
    float timeout_ms = 0;
    std::uint32_t timeout_count = 0;
    std::uint32_t inter_frame_us = 0;
    float char_time_us = 0;
    friend bool operator==(const BusFigures&, const BusFigures&) = default;
};

struct Sample {
    std::uint64_t start_us = 0;
    std::uint64_t end_us = 0;
    std::uint8_t unit = 0;
    bool timed_out = false;
};

struct UnitCycle {
    std::uint8_t unit = 0;
    std::uint64_t busy_us = 0;
};

// The statistics part of a connection record.
struct LinkStats {
    std::optional<std::uint64_t> first_start_us;
    std::deque<Sample> samples;             // exchanges that ended in the last 60 s
    std::vector<UnitCycle> unit_cycle_us;   // per unit, in order of first completion
    std::uint64_t last_recompute_us = 0;
    BusFigures figures;
};

}  // namespace mb_engine::stats
