/*
 * Turns a connection's record into the numbers and sentences the page shows, keeping no state
 * between calls. The two frame scans walk the log from its newest end and stop at the first start
 * too old to matter, so they depend on the log being ordered by start. Their results feed the
 * later steps: the timeout table gives a silent unit's card its count and the newest end from
 * which the backoff is worked out. Times are unsigned microseconds, so limits are compared as sums
 * or after a check, not as bare differences.
 */
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/timing.hpp>

#include <hvx_core/thousands.hpp>

#include <mb_engine/conn.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::bus {

using mb_engine::model::UnitModel;
using mb_engine::model::UnitStatus;

// The variant's index is cast straight to the enum, so the enumerators must keep the order of the
// status alternatives; reordering either side would mislabel units and still compile.
UnitState unit_state(const UnitModel& unit) { return UnitState(unit.status.value.index()); }

std::uint32_t no_reply_run(const UnitModel& unit) {
    const auto* silent = std::get_if<UnitStatus::NotAnswering>(&unit.status.value);
    return silent ? silent->timeouts : 0;
}

std::uint64_t next_try_us(const UnitModel& unit) {
    const auto* silent = std::get_if<UnitStatus::NotAnswering>(&unit.status.value);
    return silent ? silent->retry_at_us : 0;
}

TimeoutTable recent_timeouts(const std::deque<mb_engine::FrameRecord>& frames, std::uint64_t now_us) {
    constexpr std::uint64_t minute = 60'000'000;
    TimeoutTable out;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        // The log is ordered by start; a transaction that started more than a minute (plus the
        // longest timeout we allow for) ago cannot have ended within the minute.
        if (it->start_us + 2 * minute < now_us) break;
        if (!std::holds_alternative<mb_engine::FrameOutcome::Timeout>(it->outcome.value)) continue;
        // With now_us at 5 s, now_us - minute would wrap to a huge number, hence the sums. An end
        // up to a minute ahead of now still counts.
        if (it->end_us + minute < now_us || it->end_us > now_us + minute) continue;
        auto& entry = out[it->unit];
        ++entry.count;
        entry.newest_end_us = std::max(entry.newest_end_us, it->end_us);
    }
    return out;
}

std::optional<double> mean_wait_us(const std::deque<mb_engine::FrameRecord>& frames,
                                   const std::optional<mb_core::LineSettings>& line, std::uint64_t now_us) {
    constexpr std::uint64_t window = 10'000'000;
    double sum = 0;
    std::uint64_t count = 0;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->start_us + 2 * window < now_us) break;
        if (it->end_us + window < now_us || it->response.empty()) continue;
        if (std::holds_alternative<mb_engine::FrameOutcome::Timeout>(it->outcome.value)) continue;
        sum += double(split_transaction(*it, line).wait);
        ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / double(count);
}

std::uint16_t read_cap(std::uint16_t connection_max, const UnitModel& unit) {
    return unit.map ? mb_engine::conn::block_cap(connection_max, unit.map->max_per_read) : connection_max;
}

ReadPlans read_plans(const std::vector<UnitModel>& units, std::uint16_t connection_max) {
    ReadPlans out;
    for (const auto& unit : units)
        if (unit.map) out[unit.unit] = mb_engine::conn::polled_blocks(*unit.map, connection_max);
    return out;
}

std::uint32_t backoff_seconds(const std::optional<RecentTimeouts>& recent, std::uint64_t next_try, std::uint32_t run) {
    if (recent && next_try > recent->newest_end_us) {
        // The 0.25 s absorbs a try planned slightly late: a gap of 2.1 s becomes 1.85 and reads as
        // step 2, where the raw gap would read as 4.
        const double x = double(next_try - recent->newest_end_us) / 1'000'000.0 - 0.25;
        return x <= 1 ? 1 : x <= 2 ? 2 : x <= 4 ? 4 : 8;
    }
    // Runs of 0 and 1 give 1 s, 2 gives 2, 3 gives 4, and 4 or more give 8; the cap also keeps the
    // shift in range.
    return 1u << std::min<std::uint32_t>(std::max<std::uint32_t>(run, 1) - 1, 3);
}

std::uint64_t seconds_until(std::uint64_t next_try, std::uint64_t now_us) {
    if (next_try <= now_us) return 0;
    // Adding 999,999 before dividing rounds up, so 1 µs left still shows as 1 s.
    return (next_try - now_us + 999'999) / 1'000'000;
}

std::uint32_t card_timeouts(const mb_engine::model::ConnectionModel& connection, const UnitModel& unit,
                            const TimeoutTable& recent) {
    const auto silent = std::count_if(connection.units.begin(), connection.units.end(),
                                      [](const UnitModel& u) { return unit_state(u) == UnitState::NoReply; });
    if (silent == 1 && connection.stats.timeout_count != 0) return connection.stats.timeout_count;
    const auto it = recent.find(unit.unit);
    return it == recent.end() ? 0 : it->second.count;
}

std::string no_reply_body(std::uint32_t timeouts, std::uint32_t timeout_ms, std::uint32_t backoff, std::uint64_t wait_s) {
    // Both factors are widened first, so the product cannot overflow 32 bits.
    return fmt::format("{} timeout{} × {} ms cost the other devices {} ms of bus time in the last minute; backing off {} s, "
                       "next try in {} s.",
                       timeouts, timeouts == 1 ? "" : "s", timeout_ms,
                       hvx_core::thousands::grouped(std::uint64_t(timeouts) * std::uint64_t(timeout_ms)), backoff, wait_s);
}

}  // namespace mb_ui::bus
