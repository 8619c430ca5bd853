// Frames of the real plug-in until what a test waits for is there. The engine and the jobs answer
// on their own threads and ask the window for a frame, which the headless harness does not wait
// for: between frames the loop waits for the engine's next change, at most `pause`, and gives up
// after 30 s, long enough for a slow peer on a busy machine.
#pragma once

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <chrono>
#include <functional>
#include <thread>

namespace opc_ui_test {

inline constexpr std::chrono::seconds frames_give_up{30};

// Runs `frame` until `done`; false when 30 s passed first. A plug-in without an engine gives its
// jobs a millisecond between frames.
inline bool frames_until(const opc_ui::plugin::OpcPlugin& plugin, const std::function<void()>& frame,
                         const std::function<bool()>& done,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(50)) {
    const auto deadline = std::chrono::steady_clock::now() + frames_give_up;
    for (frame(); !done(); frame()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (const auto& shared = opc_ui_test::PluginProbe::live(plugin).shared) shared->changed.wait_for(pause);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace opc_ui_test
