// The device page's copy of its unit: taken under the engine's read lock at the start of the page's
// frame, so that the page draws without holding the lock.
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/connection_copy.hpp>

#include <algorithm>

namespace mb_ui::device {

namespace {

// The readings the engine names as written since the last copy, or all of them when it cannot
// tell. A stamp that moved while the record stood still is another kind of change (a failed
// block, a write's outcome), or readings written by a hand that keeps no record: all of them.
void copy_readings(Snapshot& snapshot, const mb_engine::model::UnitModel& unit) {
    auto& readings = snapshot.model.readings;
    const auto seen = snapshot.changes_seen;
    snapshot.changes_seen = unit.changes.now();
    auto& scratch = snapshot.named;
    scratch.clear();
    if (readings.size() == unit.readings.size() && snapshot.changes_seen.count != seen.count &&
        unit.changes.written_since(seen, scratch)) {
        for (const std::uint32_t i : scratch)
            if (i < readings.size()) readings[i] = unit.readings[i];
        snapshot.written.add(scratch, readings.size());
        return;
    }
    // Element by element: the copies keep their storage from one change to the next.
    readings = unit.readings;
    snapshot.written.add_all();
}

}  // namespace

void take_snapshot(Snapshot& snapshot, const mb_engine::shared::EngineState& state, std::string_view id,
                   std::uint8_t unit) {
    snapshot.version = state.version;
    const auto* conn = state.connection(id);
    snapshot.connection = conn != nullptr;
    snapshot.unit = false;
    if (!conn) return;
    snapshot.profile = conn->profile;
    snapshot.link = conn->state;
    const auto u = std::find_if(conn->units.begin(), conn->units.end(), [&](const auto& m) { return m.unit == unit; });
    if (u == conn->units.end()) return;
    snapshot.unit = true;
    plugin::copy_unit_facts(snapshot.model, *u);
    const std::uint64_t writes = writes_stamp(*conn);
    if (snapshot.writes_stamp != writes) {
        snapshot.writes_stamp = writes;
        snapshot.writes = conn->writes;  // element by element, like the readings
    }
    const std::uint64_t stamp = readings_stamp(*conn, *u);
    if (snapshot.stamp == stamp) return;
    snapshot.stamp = stamp;
    copy_readings(snapshot, *u);
}

}  // namespace mb_ui::device
