/*
 * Brings a page's copy of one connection up to the engine's state by overwriting it in place.
 * take_copy copies the connection's own fields, has copy_unit_facts overwrite each unit, and lets
 * follow_frames update the frame log only when the caller asks for it.
 */
#include <mb_ui/plugin/connection_copy.hpp>

#include <algorithm>

namespace mb_ui::plugin {
namespace {

using mb_engine::FrameRecord;
using mb_engine::model::UnitModel;

}  // namespace

void copy_unit_facts(UnitModel& to, const UnitModel& from) {
    to.name = from.name;
    to.map_file = from.map_file;
    to.map_error = from.map_error;
    to.last_error = from.last_error;
    to.status = from.status;
    to.map = from.map;
    to.reads = from.reads;
    to.errors = from.errors;
    to.latency_last = from.latency_last;
    to.latency_avg = from.latency_avg;
    to.latency_p95 = from.latency_p95;
    to.interval_ms = from.interval_ms;
    to.enabled = from.enabled;
    to.unit = from.unit;
}

void follow_frames(std::deque<FrameRecord>& copy, const std::deque<FrameRecord>& live) {
    if (live.empty()) return copy.clear();
    // The copy's newest frame, found by its stamp in the engine's log, tells where the copy stands;
    // the stamps rise along the log.
    const auto at = copy.empty() ? live.end()
                                 : std::partition_point(live.begin(), live.end(),
                                                        [&](const FrameRecord& f) { return f.seq < copy.back().seq; });
    // An empty copy makes `at` the end, so the first test keeps copy.back() from running on an
    // empty deque. A different frame under the same seq also leads to the whole copy.
    if (at == live.end() || !(*at == copy.back())) {
        copy.assign(live.begin(), live.end());
        return;
    }
    while (!copy.empty() && copy.front().seq < live.front().seq) copy.pop_front();
    // With 3, 4, 5 in the copy and 4 to 7 in the log, `at` is frame 5, frame 3 was popped above,
    // and 6 and 7 are appended.
    copy.insert(copy.end(), std::next(at), live.end());
}

void take_copy(ConnectionCopy& copy, const mb_engine::shared::EngineState& live, std::string_view id, WithFrames frames) {
    copy.version = live.version;
    copy.changed_at_us = live.changed_at_us;
    const auto* c = live.connection(id);
    copy.present = c != nullptr;
    auto& to = copy.connection;
    if (!c) {
        // Only the frames are emptied here; the other fields keep their earlier values, so readers
        // have to check `present` first.
        to.frames.clear();
        return;
    }
    to.profile = c->profile;
    to.stats = c->stats;
    to.state = c->state;
    to.polling = c->polling;
    to.frame_count = c->frame_count;
    to.units.resize(c->units.size());
    for (std::size_t i = 0; i < c->units.size(); ++i) copy_unit_facts(to.units[i], c->units[i]);
    if (frames == WithFrames::Yes) follow_frames(to.frames, c->frames);
    else to.frames.clear();
}

}  // namespace mb_ui::plugin
