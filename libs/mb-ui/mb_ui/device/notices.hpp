// The notices between a device page's header and its body, worked out from the engine's state:
// why the values may be old (the link failed, the connection is not connected, the unit does not
// answer and polling backs off), what the unit itself reports (its alarm code and alarm bits, with
// the room temperature and its trend) and the map's note. Pure rules; notice_band draws them.
#pragma once

#include <mb_engine/model.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::device {

enum class NoticeTone : std::uint8_t { Info, Warning, Danger };
enum class NoticeButton : std::uint8_t { EditConnection, Retry, Connect, Bus, TryNow };

struct DeviceNotice {
    NoticeTone tone = NoticeTone::Info;
    std::string title;  // may be empty
    std::string body;
    std::vector<NoticeButton> buttons;
    friend bool operator==(const DeviceNotice&, const DeviceNotice&) = default;
};

// The clocks a notice reads: the engine's time and the local time of day now, in seconds.
struct NoticeClocks {
    std::uint64_t engine_us = 0;
    std::int64_t local_day_seconds = 0;
};
// The local time of day now, in seconds since midnight.
std::int64_t local_day_seconds_now();

// The link or unit notice: the failed link, else a connection that is not connected (never the
// bench simulator's), else a unit that does not answer; none when nothing stands in the way.
std::optional<DeviceNotice> link_notice(const mb_engine::ConnectionProfile& profile, const mb_engine::conn::ConnState& link,
                                        const mb_engine::model::UnitModel& unit, const NoticeClocks& clocks);

// "HH:MM:SS", the local time of day of an engine time `at_us`, or "none yet" without one.
std::string reading_clock(std::optional<std::uint64_t> at_us, const NoticeClocks& clocks);

// The unit's summary of its alarm code and set alarm bits, or none when it reports neither. Reads
// the readings and the histories (for the room temperature's trend) of `unit`.
std::optional<DeviceNotice> unit_summary(const mb_core::Map& map, const mb_engine::model::UnitModel& unit);

// The summary kept for one revision of the engine's state.
struct SummaryCache {
    bool valid = false;
    std::uint64_t revision = 0;
    std::optional<DeviceNotice> summary;
};
// The summary for `revision`, worked out again only when the revision moved.
const std::optional<DeviceNotice>& cached_summary(SummaryCache& cache, std::uint64_t revision, const mb_core::Map& map,
                                                  const mb_engine::model::UnitModel& unit);

// The map's note as an information notice.
DeviceNotice map_note_notice(std::string_view note);
// The notice that stands for the whole page when the unit's map did not load.
DeviceNotice map_load_notice(std::string_view map_file, const std::optional<std::string>& error);

}  // namespace mb_ui::device
