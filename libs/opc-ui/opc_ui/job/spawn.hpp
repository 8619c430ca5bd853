// One-shot work off the window's thread: the input is copied into a new thread, the thread sends
// its one result on a channel of its own, then asks the window for a frame; the window polls the
// receiver and never waits. There is no cancelling: a receiver dropped early only means the result
// is discarded when it is sent.
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/thread.hpp>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace opc_ui::job {

inline constexpr std::string_view job_thread = "opc-job";
inline constexpr std::string_view log_target = "opc_ui::job";

// Starts `body` on a thread named `name` that nobody joins; the error is the system's text when the
// thread could not be started. Tests hand in starters that fail or run the body where they like.
using ThreadStarter = hvx_core::DetachedSpawn;

// A detached named thread (hvx_core::spawn_detached).
inline ThreadStarter detached_starter() { return hvx_core::spawn_detached; }

// Runs `work()` on an "opc-job" thread (or one named `name`) and returns the receiver of its result; `wake` asks the
// window for a frame and may be called from any thread. When no thread starts, one warning is
// logged and the receiver reports a closed channel.
template <class R, class Work>
hvx_core::Receiver<R> spawn(const ThreadStarter& start, std::function<void()> wake, Work work,
                            std::string_view name = job_thread) {
    auto [tx, rx] = hvx_core::channel<R>();
    auto body = [tx = std::move(tx), wake = std::move(wake), work = std::move(work)]() mutable {
        (void)tx.send(work());
        if (wake) wake();
        tx.reset();
    };
    if (auto started = start(std::string(name), std::move(body)); !started)
        HVX_WARN(log_target, fmt::format("a background job did not start: {}", started.error()));
    return std::move(rx);
}

}  // namespace opc_ui::job
