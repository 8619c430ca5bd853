// The engine's wake-up task: turns change notices of the shared state into repaint requests, at
// most one per gap.
#pragma once

#include <mb_engine/shared.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mb_engine::shared {

// When a change is repainted. A change after a quiet gap is repainted at once; one that comes
// within the gap after a repaint waits for the first change after the gap, or for one more gap at
// the latest. An engine that polls more often than the gap thus repaints on its own wake-ups and
// no timer wakes the thread for the repaint; a lone change is shown at most two gaps late.
class RepaintPacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit RepaintPacer(Clock::duration gap) : gap_(gap) {}

    // The first instant a change may be repainted at: a notice before it is not worth a wake.
    Clock::time_point due() const { return last_ ? *last_ + gap_ : Clock::time_point::min(); }
    // Within the gap, the instant to look again without a notice (a change noticed there is
    // shown then); none after it, when only a notice wakes the task.
    std::optional<Clock::time_point> look_again(Clock::time_point now) const;
    // A wake at `now`, with a change (`changed`) or without one: true when the repaint is to be
    // made now, which starts the next gap.
    bool repaint_now(Clock::time_point now, bool changed);

private:
    Clock::duration gap_;
    std::optional<Clock::time_point> last_;  // the last repaint
    bool pending_ = false;                   // a change not yet repainted
};

// Forever: wait for a change and call `repaint` as RepaintPacer says. Changes that are not yet
// repainted fold into one, so none is lost and the window is asked at most once per gap. Ends
// when cancelled.
asio::awaitable<void> repaint_loop(std::shared_ptr<Shared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap);

}  // namespace mb_engine::shared
