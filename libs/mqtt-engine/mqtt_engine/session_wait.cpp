/*
 * Looks at each source of a wake-up before sleeping, so an event that is already ready returns at
 * once and never reaches the timer.
 */
#include <mqtt_engine/session_wait.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/post.hpp>

namespace mqtt_engine::session {

asio::awaitable<bool> wait_for_event(Session& s, MonoClock::time_point deadline, WakeSlot* other) {
    namespace async = hvx_core::async;
    const bool stopped = co_await async::cancelled();
    if (stopped) co_return false;
    auto ex = co_await asio::this_coro::executor;
    auto timer = std::make_shared<asio::steady_timer>(ex, MonoClock::time_point::max());
    std::weak_ptr<asio::steady_timer> weak = timer;
    // A command's sender calls this on its own thread, under the channel's lock: it only posts.
    const bool queued = s.commands.arm([ex, weak] {
        // A timer must not be used from two threads at once, so the cancel runs on the task's
        // executor; after the wait has ended, the lock yields null.
        asio::post(ex, [weak] {
            if (auto t = weak.lock()) t->cancel();
        });
    });
    if (queued) co_return true;
    struct Disarm {
        hvx_core::Receiver<SessionCommand>& commands;
        ~Disarm() { commands.disarm(); }
    } disarm{s.commands};
    if (other) {
        if (other->ready) co_return true;
        other->waiter = weak;
    }
    if (s.clock->now() >= deadline) co_return true;
    s.clock->wake_at(timer, deadline);
    (void)co_await timer->async_wait(async::nothrow);
    // Wake-ups and an abort both end the timer wait by cancelling it, so only the task's
    // cancellation state tells them apart.
    const bool cancelled = co_await async::cancelled();
    co_return !cancelled;
}

}  // namespace mqtt_engine::session
