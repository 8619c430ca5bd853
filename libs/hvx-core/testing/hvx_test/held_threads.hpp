// Threads a test runs by hand: a spawned body waits until the test runs it, so a test of "one
// writer at a time" or "only the newest answer counts" waits on no clock. Also a repaint handle
// that counts what it was asked.
#pragma once

#include <hvx_core/repaint.hpp>
#include <hvx_core/thread.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hvx_test {

// For spawners that hand back a joinable thread (hvx_core::DeferredWrite): the thread handed back
// has already ended, the body waits in `bodies`.
struct HeldThreads {
    std::vector<std::function<void()>> bodies;
    bool refuse = false;  // the system gives no thread

    std::function<std::optional<std::thread>(std::function<void()>)> spawn() {
        return [this](std::function<void()> body) -> std::optional<std::thread> {
            if (refuse) return std::nullopt;
            bodies.push_back(std::move(body));
            return std::thread([] {});
        };
    }
    // Runs the oldest held body on the calling thread.
    void run_next() {
        ASSERT_FALSE(bodies.empty()) << "no writer was started";
        auto body = std::move(bodies.front());
        bodies.erase(bodies.begin());
        body();
    }
};

// For workers nobody joins (hvx_core::DetachedSpawn), with the names they were started under.
struct HeldWorkers {
    std::vector<std::string> names;
    std::vector<std::function<void()>> bodies;
    bool refuse = false;  // the system gives no thread

    hvx_core::DetachedSpawn spawn() {
        return [this](std::string name, std::function<void()> body) -> hvx_core::Status {
            if (refuse) return hvx_core::fail("Resource temporarily unavailable");
            names.push_back(std::move(name));
            bodies.push_back(std::move(body));
            return hvx_core::ok();
        };
    }
    void run_all() {
        for (auto& body : bodies) body();
        bodies.clear();
    }
};

// A repaint handle whose requests are counted (from any thread).
struct RepaintCount {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    hvx_core::RepaintHandle handle() const {
        return hvx_core::RepaintHandle([count = count] { ++*count; });
    }
    int requests() const { return count->load(); }
};

}  // namespace hvx_test
