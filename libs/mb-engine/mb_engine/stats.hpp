// Bus statistics of one connection: the samples the exchanges leave and the figures the views show.
#pragma once

#include <cstddef>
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
    std::deque<Sample> samples;             // exchanges that ended in the last 60 s, by end time
    std::deque<Sample> timeouts;            // the timed-out ones among them
    // The samples that may still overlap the 10 s busy window, and per unit their summed lengths,
    // so that a recomputation only looks at what entered or left the window.
    std::deque<Sample> busy;
    struct UnitBusy {
        std::uint8_t unit = 0;
        std::uint64_t us = 0;
        std::uint32_t samples = 0;
    };
    std::vector<UnitBusy> busy_by_unit;
    std::vector<std::uint64_t> busy_scratch;  // recompute's per-unit sums, kept from one call to the next
    std::vector<UnitCycle> unit_cycle_us;   // per unit, in order of first completion
    std::uint64_t last_recompute_us = 0;
    BusFigures figures;
};

// The exchange log recomputes the figures at most this often, except after a time-out.
inline constexpr std::uint64_t recompute_gap_us = 200'000;
// Occupancy and shares look at the last 10 s; time-outs and the samples kept at the last 60 s.
inline constexpr std::uint64_t busy_window_us = 10'000'000;
inline constexpr std::uint64_t sample_window_us = 60'000'000;

// Appends a sample and drops the samples that ended more than 60 s before it.
void add_sample(LinkStats& stats, Sample sample);

// The figures at engine time `now_us`: occupancy of the last 10 s (or of the time since the first
// exchange, when shorter), the share of every unit, the time-outs of the last 60 s, the sum of the
// units' last cycles, and the line timing given.
void recompute(LinkStats& stats, std::uint64_t now_us, std::uint32_t inter_frame_us, float char_time_us);

// Mean (integer division) and 95th percentile (nearest rank) of a device's latency ring; sorts in
// `scratch`. Both 0 for an empty ring.
struct LatencyFigures {
    std::uint32_t mean = 0;
    std::uint32_t p95 = 0;
    friend bool operator==(const LatencyFigures&, const LatencyFigures&) = default;
};
LatencyFigures latency_figures(const std::deque<std::uint32_t>& ring, std::vector<std::uint32_t>& scratch);

// The latencies of a device's ring in order, with their sum, kept in step one reply at a time, so
// that the figures of every reply cost one ordered insert and erase instead of a sort of the whole
// ring. Its figures are the ones `latency_figures` gives for the same ring.
class LatencyOrder {
public:
    // Appends `us` to `ring`, dropping the oldest past `capacity` values. A ring whose length
    // changed behind its back is taken in again.
    void push(std::deque<std::uint32_t>& ring, std::uint32_t us, std::size_t capacity);
    LatencyFigures figures() const;

private:
    std::vector<std::uint32_t> ordered_;
    std::uint64_t sum_ = 0;
};

}  // namespace mb_engine::stats
