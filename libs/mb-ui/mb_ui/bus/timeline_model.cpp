/*
 * Turns a connection's transaction log into the data the timeline widget draws: a time window,
 * lane labels and coloured bars, plus the text shown for a hovered transaction. The window is
 * chosen first and then limits which transactions become bars. Lane 0 is the whole bus and the
 * unit at index i has lane i + 1, an order the lane and event builders must both keep. Each bar
 * carries its transaction's index in the log, and the tooltip finds the record by that index, so
 * both must work on the same copy of the log.
 */
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/timeline_model.hpp>
#include <mb_ui/traffic/frame_texts.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace mb_ui::bus {

namespace tl = tessel_ui::widgets::timeline;
using mb_engine::model::ConnectionModel;

TimelineWindow timeline_window(const ConnectionModel& connection, bool last_cycle, std::uint64_t now_us) {
    const auto& frames = connection.frames;
    // An empty log has no cycle to show and falls back to the live window. The start stops at 0,
    // since the unsigned subtraction would wrap in the clock's first 2 s.
    if (!last_cycle || frames.empty()) return {now_us > 2'000'000 ? now_us - 2'000'000 : 0, now_us, true};
    const std::uint64_t newest = frames.back().end_us;
    std::optional<std::uint64_t> cycle_start;
    // The first enabled unit in list order marks where a cycle begins; the search from the log's
    // end then finds its latest transaction.
    const auto first = std::find_if(connection.units.begin(), connection.units.end(), [](const auto& u) {
        return u.enabled && unit_state(u) != UnitState::Disabled;
    });
    if (first != connection.units.end()) {
        const auto polled = std::find_if(frames.rbegin(), frames.rend(), [&](const auto& f) { return f.unit == first->unit; });
        // A start at or after the newest end would leave an empty or wrapped span, so it is
        // refused and the estimate below is used.
        if (polled != frames.rend() && polled->start_us < newest) cycle_start = polled->start_us;
    }
    // Reached when no unit is enabled or the first enabled one has no usable entry in the log. The
    // measured cycle time, at least 1 ms, is then counted back from the newest end: 250 ms before
    // 10,000,000 µs starts at 9,750,000.
    if (!cycle_start) {
        const auto cycle_us = std::uint64_t(double(std::max(connection.stats.cycle_ms, 1.0f)) * 1000.0);
        cycle_start = newest > cycle_us ? newest - cycle_us : 0;
    }
    // A span of 500 ms gets 15 ms on either side; one of 40 ms would get 1.2 ms and is raised to 2
    // ms.
    const auto margin = std::max<std::uint64_t>(std::uint64_t(0.03 * double(newest - *cycle_start)), 2000);
    return {*cycle_start > margin ? *cycle_start - margin : 0, newest + margin, false};
}

tl::MarkStyle segment_style(SegmentKind kind) {
    switch (kind) {
    case SegmentKind::Tx: return tl::MarkStyle::Accent;
    case SegmentKind::Wait: return tl::MarkStyle::TextFaint;
    case SegmentKind::Rx: return tl::MarkStyle::Good;
    case SegmentKind::Exception: return tl::MarkStyle::Warn;
    case SegmentKind::Crc: return tl::MarkStyle::Bad;
    case SegmentKind::Timeout: return tl::MarkStyle::HatchedBad;
    }
    // Reached only by a value outside the enumerators.
    return tl::MarkStyle::Accent;
}

void timeline_lanes(const ConnectionModel& connection, TimelineLanes& out) {
    out.texts.clear();
    out.lanes.clear();
    out.texts.reserve(2 + 2 * connection.units.size());
    out.texts.emplace_back("bus");
    out.texts.emplace_back("all units");
    for (const auto& unit : connection.units) {
        out.texts.push_back(fmt::format("unit {}", unit.unit));
        out.texts.push_back(unit.name);
    }
    // A second pass on purpose: the lanes point into the texts, so they are made only when that
    // vector has stopped growing, as a reallocation would leave the labels dangling. Texts come in
    // pairs of label and sublabel.
    for (std::size_t i = 0; i + 1 < out.texts.size(); i += 2) {
        tl::Lane lane;
        lane.label = out.texts[i];
        lane.sublabel = out.texts[i + 1];
        out.lanes.push_back(lane);
    }
}

void timeline_events(const ConnectionModel& connection, const std::optional<mb_core::LineSettings>& line,
                     const TimelineWindow& window, std::vector<tl::Event>& out) {
    out.clear();
    const auto& frames = connection.frames;
    // A transaction that started up to 10 s before the window may still reach into it (a long
    // timeout); older ones are not looked at.
    const std::uint64_t earliest = window.start > 10'000'000 ? window.start - 10'000'000 : 0;
    // Both binary searches rely on the log being ordered by start time.
    const auto begin = std::partition_point(frames.begin(), frames.end(), [&](const auto& f) { return f.start_us < earliest; });
    const auto end = std::partition_point(begin, frames.end(), [&](const auto& f) { return f.start_us <= window.end; });
    // The lane of each unit id, looked up once.
    std::array<std::int16_t, 256> lane_of;
    // -1 marks an id without a lane; a transaction to such a unit shows on the bus lane only.
    lane_of.fill(-1);
    // Walked backwards so that the first of two units with the same id keeps the lane, matching
    // the tooltip, which also takes the first match.
    for (std::size_t i = connection.units.size(); i-- > 0;) lane_of[connection.units[i].unit] = std::int16_t(i + 1);
    // Up to three bars on each of two lanes.
    out.reserve(std::size_t(end - begin) * 6);
    for (auto it = begin; it != end; ++it) {
        if (it->end_us < window.start) continue;
        const Split s = split_transaction(*it, line);
        // Counted from the start of the whole log and not from the searched range, because the
        // tooltip indexes the log with it.
        const auto index = std::uint64_t(it - frames.begin());
        const std::uint64_t t0 = it->start_us;
        // The parts touch without gaps. A start of 1000 with tx 760, wait 10100 and rx 1650 gives
        // 1000 to 1760, 1760 to 11860 and 11860 to 13510.
        const std::uint64_t parts[3][2] = {{t0, t0 + s.tx}, {t0 + s.tx, t0 + s.tx + s.wait}, {t0 + s.tx + s.wait, t0 + s.tx + s.wait + s.rx}};
        const SegmentKind kinds[3] = {SegmentKind::Tx, s.wait_kind, s.rx_kind};
        auto push = [&](std::size_t lane) {
            for (int k = 0; k < 3; ++k) {
                // Parts of no length get no bar, such as RX after a timeout, or TX and RX when
                // there is no line.
                if (parts[k][1] == parts[k][0]) continue;
                tl::Event e;
                e.mark = tl::Mark::until(parts[k][1]);
                e.at = parts[k][0];
                e.id = index;
                e.lane = lane;
                e.style = segment_style(kinds[k]);
                out.push_back(e);
            }
        };
        push(0);
        if (lane_of[it->unit] >= 0) push(std::size_t(lane_of[it->unit]));
    }
}

std::string transaction_tooltip(const ConnectionModel& connection, std::size_t index,
                                const std::optional<mb_core::LineSettings>& line, mb_core::Notation notation) {
    if (index >= connection.frames.size()) return {};
    const auto& f = connection.frames[index];
    const Split s = split_transaction(f, line);
    // Unit 0 is the Modbus broadcast address, which no device answers.
    const bool reply_expected = f.unit != 0;
    std::string result;
    traffic::fmt::result_text(f.outcome, reply_expected, result);
    const std::uint64_t duration = f.end_us > f.start_us ? f.end_us - f.start_us : 0;
    std::string out = fmt::format("unit {} · {} · {:.1f} ms (tx {:.2f}, wait {:.1f}, rx {:.2f})\n", f.unit, result,
                                  double(duration) / 1000.0, double(s.tx) / 1000.0, double(s.wait) / 1000.0, double(s.rx) / 1000.0);
    // Stays null for a unit that is not listed. The pointer is borrowed from the unit's own map
    // for the length of this call.
    const mb_core::Map* map = nullptr;
    for (const auto& unit : connection.units)
        if (unit.unit == f.unit) {
            map = unit.map.get();
            break;
        }
    traffic::fmt::request_summary(f.request, reply_expected, traffic::fmt::Layout::Rtu, notation, map, out);
    return out;
}

}  // namespace mb_ui::bus
