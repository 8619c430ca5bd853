// The recorder's buffers reach the disk when they fill, at the stop, and at least once per
// interval in between, so that a slow poll's rows are not held in memory for hours.
#include <mb_engine/recorder.hpp>

#include <hvx_core/async_wait.hpp>

namespace mb_engine::recorder {

asio::awaitable<void> flush_loop(std::shared_ptr<shared::Shared> state, std::chrono::milliseconds every) {
    co_await asio::this_coro::throw_if_cancelled(false);
    for (;;) {
        const bool slept = co_await hvx_core::async::sleep_for(every);
        if (!slept) co_return;
        bool failed = false;
        {
            std::lock_guard lock(state->recorder_mutex);
            if (state->recorder) {
                state->recorder->flush();
                failed = state->recorder->write_error().has_value();
            }
        }
        if (failed) state->end_failed_recording();
    }
}

}  // namespace mb_engine::recorder
