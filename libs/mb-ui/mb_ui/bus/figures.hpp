// The figures the Bus page derives from a connection's live record each frame: per unit the
// timeouts of the last minute, the read plan of one poll, the mean wait for replies, and the backoff
// a silent unit is in. Pure functions of the record and the time; the page keeps their results in
// its tab state for the frame.
#pragma once

#include <mb_engine/model.hpp>

#include <mb_core/line_settings.hpp>
#include <mb_core/map.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::bus {

// The engine's unit states as the page names them.
enum class UnitState : std::uint8_t { NotPolled = 0, Answering = 1, NoReply = 2, Exception = 3, Disabled = 4 };

struct RecentTimeouts {
    std::uint32_t count = 0;         // timed-out transactions that ended in the last 60 s
    std::uint64_t newest_end_us = 0;  // the end of the newest of them
    friend bool operator==(const RecentTimeouts&, const RecentTimeouts&) = default;
};
using TimeoutTable = std::map<std::uint8_t, RecentTimeouts>;
using ReadPlans = std::map<std::uint8_t, std::vector<mb_core::ReadBlock>>;

UnitState unit_state(const mb_engine::model::UnitModel& unit);
// Replies missed in a row, and when the engine polls the unit next; 0 unless it is not answering.
std::uint32_t no_reply_run(const mb_engine::model::UnitModel& unit);
std::uint64_t next_try_us(const mb_engine::model::UnitModel& unit);

// Per unit, the timeouts among the frames that ended in the 60 s before `now_us`.
TimeoutTable recent_timeouts(const std::deque<mb_engine::FrameRecord>& frames, std::uint64_t now_us);
// The mean wait of the answered transactions that ended in the 10 s before `now_us`; none without one.
std::optional<double> mean_wait_us(const std::deque<mb_engine::FrameRecord>& frames,
                                   const std::optional<mb_core::LineSettings>& line, std::uint64_t now_us);
// The largest read the engine sends `unit`: with a map loaded the smaller of the connection's and
// the map's, held to 1..125; without one the connection's.
std::uint16_t read_cap(std::uint16_t connection_max, const mb_engine::model::UnitModel& unit);
// Each unit's read blocks as the engine polls them: its loaded map planned under `read_cap`
// (units without a map have no entry).
ReadPlans read_plans(const std::vector<mb_engine::model::UnitModel>& units, std::uint16_t connection_max);

// The backoff step in seconds (1, 2, 4 or 8): from the gap between the newest timeout and the next
// try when that is known, else from the run of missed replies.
std::uint32_t backoff_seconds(const std::optional<RecentTimeouts>& recent, std::uint64_t next_try, std::uint32_t run);
// Whole seconds until `next_try`, rounded up; 0 once it has passed.
std::uint64_t seconds_until(std::uint64_t next_try, std::uint64_t now_us);

// The timeouts a silent unit's card counts: the connection's own figure when this is the only silent
// unit and that figure is not 0, else the unit's entry of the table.
std::uint32_t card_timeouts(const mb_engine::model::ConnectionModel& connection, const mb_engine::model::UnitModel& unit,
                            const TimeoutTable& recent);
// The body of a silent unit's card.
std::string no_reply_body(std::uint32_t timeouts, std::uint32_t timeout_ms, std::uint32_t backoff, std::uint64_t wait_s);

}  // namespace mb_ui::bus
