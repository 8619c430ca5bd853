#include <mb_engine/repaint_loop.hpp>

#include <mb_engine/detail/wait.hpp>

namespace mb_engine::shared {

asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap) {
    co_await asio::this_coro::throw_if_cancelled(false);
    for (;;) {
        const detail::Wake wake = co_await detail::wait_ready(shared->changed, std::nullopt);
        if (wake != detail::Wake::Ready) co_return;
        if (repaint) repaint();
        const bool slept = co_await detail::sleep_for(gap);
        if (!slept) co_return;
    }
}

}  // namespace mb_engine::shared
