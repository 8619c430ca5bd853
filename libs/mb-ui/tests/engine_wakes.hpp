// The engine's wake-ups counted for a test, so that it draws a frame or looks again on each instead
// of sleeping; the plug-in's folders in a scratch folder; the toasts a frame asked for.
#pragma once

#include <mb_ui/plugin.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_test/support.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mb_ui_test {

inline mb_ui::ModbusPlugin::Folders folders_in(const hvx_test::TempDir& dir) {
    return {dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
}

// The titles of the toasts among a frame's requests, in order.
inline std::vector<std::string> toast_titles(const std::vector<halvex::PluginRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(t->title);
    return out;
}

// A plug-in on `dir` without an engine and without a recordings scan; its idle state is the
// engine's state a test builds by hand.
inline std::unique_ptr<mb_ui::ModbusPlugin> offline_plugin(const hvx_test::TempDir& dir) {
    mb_ui::PluginOptions o;
    o.start_engine = false;
    o.spawn_scan = [](std::function<void()>) { return true; };
    return std::make_unique<mb_ui::ModbusPlugin>(folders_in(dir), o);
}

struct Wakes {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t count = 0;

    hvx_core::RepaintHandle handle() {
        return hvx_core::RepaintHandle([this] {
            {
                std::lock_guard lock(mutex);
                ++count;
            }
            cv.notify_all();
        });
    }
    // Checks `done` after every wake-up until it holds or `limit` passes.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex);
        for (;;) {
            const std::uint64_t seen = count;
            lock.unlock();
            if (done()) return true;
            lock.lock();
            if (!cv.wait_until(lock, deadline, [&] { return count != seen; })) return done();
        }
    }
};

}  // namespace mb_ui_test
