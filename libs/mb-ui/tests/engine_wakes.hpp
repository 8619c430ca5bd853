// The engine's wake-ups counted for a test, so that it draws a frame or looks again on each instead
// of sleeping; the plug-in's folders in a scratch folder, seeded with the bench pair on loopback; the
// toasts a frame asked for.
#pragma once

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/store/connection_store.hpp>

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

inline mb_ui::plugin::Folders folders_in(const hvx_test::TempDir& dir) {
    return {dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
}

// Saves the example connections under `folders`, the bench simulator serving on a free loopback
// port and the example TCP connection polling it; `edit` changes the store before it is saved.
inline hvx_core::Status seed_bench_pair(const mb_ui::plugin::Folders& folders,
                                        const std::function<void(mb_ui::store::ConnectionStore&)>& edit = {}) {
    auto seeded = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
    const std::uint16_t port = hvx_test::reserved_tcp_port();
    std::get<mb_engine::SimulatorTransport>(seeded.connections[0].transport.value).tcp_bind =
        "127.0.0.1:" + std::to_string(port);
    std::get<mb_engine::TcpTransport>(seeded.connections[1].transport.value).port = port;
    if (edit) edit(seeded);
    return seeded.save();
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
inline std::unique_ptr<mb_ui::plugin::ModbusPlugin> offline_plugin(const hvx_test::TempDir& dir) {
    mb_ui::plugin::PluginOptions o;
    o.start_engine = false;
    o.spawn_scan = [](std::function<void()>) { return true; };
    return std::make_unique<mb_ui::plugin::ModbusPlugin>(folders_in(dir), o);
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
