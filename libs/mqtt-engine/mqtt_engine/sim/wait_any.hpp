// One wait of a simulated client's task on several sources at once (a channel, a change notice) and
// a deadline. Each source offers arm(waker)/disarm() as hvx_core's channel and change notice do; the
// wakers cancel a fresh timer that the sources hold weakly, so a late wake-up can neither touch a
// finished wait nor cut a later one short. None of the sources takes precedence: the caller looks
// at all of them after every wake-up.
#pragma once

#include <hvx_core/async_wait.hpp>

#include <functional>
#include <memory>

namespace mqtt_engine::sim {

// False when the task was cancelled; true when a source may be ready or the deadline passed.
template <class... Sources>
asio::awaitable<bool> wait_any(hvx_core::async::Clock::time_point deadline, Sources&... sources) {
    namespace async = hvx_core::async;
    const bool stop = co_await async::cancelled();
    if (stop) co_return false;
    auto ex = co_await asio::this_coro::executor;
    auto timer = std::make_shared<asio::steady_timer>(ex, deadline);
    std::weak_ptr<asio::steady_timer> weak = timer;
    const auto waker = [ex, weak] {
        asio::post(ex, [weak] {
            if (auto t = weak.lock()) t->cancel();
        });
    };
    struct Disarm {
        std::function<void()> all;
        ~Disarm() { all(); }
    } disarm{[&sources...] { (sources.disarm(), ...); }};
    bool ready = false;
    ((ready = ready || sources.arm(waker)), ...);
    if (ready) co_return true;
    (void)co_await timer->async_wait(async::nothrow);
    const bool stopped = co_await async::cancelled();
    co_return !stopped;
}

}  // namespace mqtt_engine::sim
