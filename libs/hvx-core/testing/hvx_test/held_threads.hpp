// Writer threads a test runs by hand: a spawned body waits in `bodies` until the test runs it, and
// the thread handed back has already ended, so a test of "one writer at a time" waits on no clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace hvx_test {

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

}  // namespace hvx_test
