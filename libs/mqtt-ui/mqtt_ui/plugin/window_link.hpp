// What the MQTT plug-in keeps of the window between frames: its repaint handle, the last frame's
// wall clock and the toasts raised while no frame could show them. The plug-in owns one; its tick
// fills it and its parts are handed the pieces they use.
#pragma once

#include <mqtt_ui/plugin/toasts.hpp>

#include <hvx_core/repaint.hpp>

#include <cstdint>
#include <memory>

namespace mqtt_ui::plugin {

struct WindowLink {
    // The window's handle, filled by the first tick; the engine's and the exports' wake-ups go through it.
    std::shared_ptr<hvx_core::RepaintCell> repaint = std::make_shared<hvx_core::RepaintCell>();
    // The frame's wall clock (Unix ms), from the last tick's context: the contract's calls without a
    // context (problems, notices, status bar, tag reads) measure ages against it.
    std::int64_t now_ms = 0;
    Toasts toasts;  // those raised before a frame could show them, kept for the next
};

}  // namespace mqtt_ui::plugin
