/*
 * Loops between waiting for a change notice and calling the repaint callback, sleeping in between
 * when the last call is too recent.
 */
#include <opc_engine/engine/repaint_notifier.hpp>

#include <hvx_core/async_wait.hpp>

#include <optional>

namespace opc_engine::engine::shared {

asio::awaitable<void> repaint_notifier(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                       std::chrono::milliseconds gap) {
    // Cancellation now arrives as a wait result, which the checks below turn into a return.
    co_await asio::this_coro::throw_if_cancelled(false);
    std::optional<Clock::time_point> last;
    for (;;) {
        const auto wake = co_await hvx_core::async::wait_ready(shared->changed, std::nullopt);
        if (wake != hvx_core::async::Wake::Ready) co_return;
        if (!shared->dirty.load()) continue;
        if (last) {
            // With the last request at 100 ms and a gap of 16, a change at 105 sleeps 11 ms.
            const auto due = *last + gap;
            const auto now = Clock::now();
            if (due > now) {
                const bool slept = co_await hvx_core::async::sleep_for(due - now);
                if (!slept) co_return;
            }
        }
        shared->dirty.store(false);
        last = Clock::now();
        if (repaint) repaint();
    }
}

}  // namespace opc_engine::engine::shared
