// What the device page hands its parts for one frame: the view context (the store, the notation,
// the polling flag, and the sink to the plug-in's queues), the version of the engine's state the page copied from, the palette of
// the current theme, and the unit on screen as copied out of the engine's state. Nothing here points
// into the engine's state: the page copies what it draws under the read lock and draws without it.
#pragma once

#include <mb_engine/shared.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <deque>

#include <tessel_ui/theme.hpp>

namespace mb_ui::plugin {
struct ViewCtx;
struct DeviceViewState;
}

namespace mb_ui::device {

struct PageState;

struct PageCtx {
    plugin::ViewCtx& host;
    std::uint64_t version;  // of the engine's state the unit was copied from
    const tessel_ui::theme::Colours& palette;
};

// The unit on screen, from the page's copy; valid for one frame.
struct DeviceRef {
    const mb_engine::ConnectionProfile& profile;
    const mb_engine::conn::ConnState& link;
    const mb_engine::model::UnitModel& unit;  // without chart histories
    const mb_core::Map& map;
    const std::deque<mb_engine::model::WriteEntry>& writes;  // the connection's write log
    std::uint64_t stamp;  // the readings stamp of the copy
};

// The view state of the tab and the page's own part of it.
struct DeviceTab {
    plugin::DeviceViewState& view;
    PageState& page;
};

}  // namespace mb_ui::device
