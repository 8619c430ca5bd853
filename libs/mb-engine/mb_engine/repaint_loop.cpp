#include <mb_engine/repaint_loop.hpp>

#include <hvx_core/async_wait.hpp>

namespace mb_engine::shared {

asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap) {
    co_await asio::this_coro::throw_if_cancelled(false);
    for (;;) {
        const hvx_core::async::Wake wake = co_await hvx_core::async::wait_ready(shared->changed, std::nullopt);
        if (wake != hvx_core::async::Wake::Ready) co_return;
        if (repaint) repaint();
        const bool slept = co_await hvx_core::async::sleep_for(gap);
        if (!slept) co_return;
    }
}

}  // namespace mb_engine::shared
