#include <mb_engine/repaint_loop.hpp>

#include <hvx_core/async_wait.hpp>

namespace mb_engine::shared {
namespace {

// The shared state's change notice, whose waker wakes the task only from `due` on: a change
// before then is stored in the notice and costs the publisher a clock reading, not a handler.
struct NoticeFrom {
    hvx_core::ChangeNotice& notice;
    RepaintPacer::Clock::time_point due;

    bool arm(std::function<void()> waker) {
        return notice.arm([waker = std::move(waker), from = due] {
            if (RepaintPacer::Clock::now() >= from) waker();
        });
    }
    void disarm() { notice.disarm(); }
};

}  // namespace

std::optional<RepaintPacer::Clock::time_point> RepaintPacer::look_again(Clock::time_point now) const {
    if (now >= due()) return std::nullopt;
    return due() + gap_;
}

bool RepaintPacer::repaint_now(Clock::time_point now, bool changed) {
    pending_ = pending_ || changed;
    if (!pending_ || now < due()) return false;
    last_ = now;
    pending_ = false;
    return true;
}

asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap) {
    co_await asio::this_coro::throw_if_cancelled(false);
    RepaintPacer pacer(gap);
    for (;;) {
        NoticeFrom source{shared->changed, pacer.due()};
        const hvx_core::async::Wake wake =
            co_await hvx_core::async::wait_ready(source, pacer.look_again(RepaintPacer::Clock::now()));
        if (wake == hvx_core::async::Wake::Cancelled) co_return;
        if (pacer.repaint_now(RepaintPacer::Clock::now(), wake == hvx_core::async::Wake::Ready) && repaint) repaint();
    }
}

}  // namespace mb_engine::shared
