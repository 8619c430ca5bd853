// The one reply of a background job, taken on the frame's thread without waiting. A job whose
// thread ends without replying (it died, or was never started) leaves its channel disconnected
// and empty; the caller says what stands for the reply then.
#pragma once

#include <hvx_core/channel.hpp>

#include <concepts>
#include <optional>
#include <utility>

namespace hvx_core {

// None while the job runs. Once it has ended: its reply, else `lost()` as the reply.
template <class T, std::invocable Lost>
std::optional<T> take_reply(Receiver<T>& reply, Lost&& lost) {
    Received<T> got = reply.try_recv();
    if (got.status == RecvStatus::Empty) return std::nullopt;
    if (!got) return T(std::forward<Lost>(lost)());
    return std::move(*got.value);
}

// The same for a job that may not have been started (none then); the receiver is let go once the
// job has ended.
template <class T, std::invocable Lost>
std::optional<T> take_reply(std::optional<Receiver<T>>& pending, Lost&& lost) {
    if (!pending) return std::nullopt;
    std::optional<T> taken = take_reply(*pending, std::forward<Lost>(lost));
    if (taken) pending.reset();
    return taken;
}

// The reply once it has come; none while the job runs and none when it ended without one. Either
// way the receiver is let go once the job has ended.
template <class T>
std::optional<T> take_reply(std::optional<Receiver<T>>& pending) {
    if (!pending) return std::nullopt;
    Received<T> got = pending->try_recv();
    if (got.status == RecvStatus::Empty) return std::nullopt;
    pending.reset();
    return std::move(got.value);
}

}  // namespace hvx_core
