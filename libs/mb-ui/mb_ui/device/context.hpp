// What the device page hands its parts for one frame: the plug-in (queues, store, toast slot,
// notation, polling flag), the engine's state read under the lock the page holds while it draws,
// the palette of the current theme, and the unit on screen.
#pragma once

#include <mb_engine/shared.hpp>

#include <mb_core/map.hpp>

#include <tessel_ui/theme.hpp>

namespace mb_ui {
class ModbusPlugin;
struct DeviceViewState;
}

namespace mb_ui::device {

struct DevicePageState;

struct PageCtx {
    ModbusPlugin& plugin;
    const mb_engine::shared::EngineState& state;
    const tessel_ui::theme::Colours& palette;
};

// The unit on screen; valid for one frame.
struct DeviceRef {
    const mb_engine::model::ConnectionModel& connection;
    const mb_engine::model::UnitModel& unit;
    const mb_core::Map& map;
};

// The view state of the tab and the page's own part of it.
struct DeviceTab {
    DeviceViewState& view;
    DevicePageState& page;
};

}  // namespace mb_ui::device
