// A page's copy of one connection, taken under the engine's read lock at the start of the page's
// frame so that the page draws without holding the lock: the profile, the link's state, the bus
// figures and the units without their readings and chart histories (the device page copies those
// itself), and, for the pages that list frames, the frame log. The log is kept in step with the
// engine's rather than copied whole: a logged frame never changes, so the frames that left the
// engine's log are dropped from the front and the new ones appended at the back.
#pragma once

#include <mb_engine/model.hpp>
#include <mb_engine/shared.hpp>

#include <cstdint>
#include <string_view>

namespace mb_ui::plugin {

struct ConnectionCopy {
    bool present = false;              // the engine had the connection when the copy was taken
    std::uint64_t version = 0;         // the engine's state version then
    std::uint64_t changed_at_us = 0;   // and the time of its last change
    mb_engine::model::ConnectionModel connection;  // only the parts named above
};

enum class WithFrames : bool { No, Yes };

// Brings `copy` up to the connection `id` of `live`.
// A unit's facts as the pages draw them (name, map, status, counters, latencies), without what it
// read: the device page copies its readings on their own, the other pages draw none.
void copy_unit_facts(mb_engine::model::UnitModel& to, const mb_engine::model::UnitModel& from);

void take_copy(ConnectionCopy& copy, const mb_engine::shared::EngineState& live, std::string_view id, WithFrames frames);

// Makes `copy` hold the frames of `live`, touching only the frames that differ at its ends. A log
// numbered afresh or cleared since the last call is copied whole.
void follow_frames(std::deque<mb_engine::FrameRecord>& copy, const std::deque<mb_engine::FrameRecord>& live);

}  // namespace mb_ui::plugin
