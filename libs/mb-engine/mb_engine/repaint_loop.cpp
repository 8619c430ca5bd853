#include <mb_engine/repaint_loop.hpp>

#include <mb_engine/task_waiter.hpp>

#include <hvx_core/repaint_pacer.hpp>

namespace mb_engine::shared {

// hvx_core::async::repaint_loop's rules, on the task's one timer: the engine publishes on every
// answered block, and each wake of this task would otherwise make a timer of its own.
asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap) {
    co_await asio::this_coro::throw_if_cancelled(false);
    hvx_core::ChangeNotice& notice = shared->changed;
    wait::TaskWaiter waiter(co_await asio::this_coro::executor);
    hvx_core::RepaintPacer pacer(gap);
    for (;;) {
        // A change before the pacer's due instant is kept by the notice and wakes nothing.
        const wait::Wake wake = co_await waiter.wait(notice, pacer.look_again(wait::Clock::now()), pacer.due());
        if (wake == wait::Wake::Cancelled) co_return;
        const bool now = pacer.repaint_now(wait::Clock::now(), wake == wait::Wake::Ready);
        if (now && repaint) repaint();
    }
}

}  // namespace mb_engine::shared
