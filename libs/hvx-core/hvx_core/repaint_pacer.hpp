// When an engine's repaint task asks the window for a frame, at most one per gap.
#pragma once

#include <chrono>
#include <optional>

namespace hvx_core {

// A change after a quiet gap is repainted at once; one that comes within the gap after a repaint
// waits for the first change after the gap, or for one more gap at the latest. An engine that
// wakes more often than the gap thus repaints on its own wake-ups and no timer wakes the thread for
// the repaint; a lone change is shown at most two gaps late.
class RepaintPacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit RepaintPacer(Clock::duration gap) : gap_(gap) {}

    // The first instant a change may be repainted at: a notice before it is not worth a wake.
    Clock::time_point due() const { return last_ ? *last_ + gap_ : Clock::time_point::min(); }

    // Within the gap, the instant to look again without a notice (a change noticed there is
    // shown then); none after it, when only a notice wakes the task.
    std::optional<Clock::time_point> look_again(Clock::time_point now) const {
        if (now >= due()) return std::nullopt;
        return due() + gap_;
    }

    // A wake at `now`, with a change (`changed`) or without one: true when the repaint is to be
    // made now, which starts the next gap.
    bool repaint_now(Clock::time_point now, bool changed) {
        pending_ = pending_ || changed;
        if (!pending_ || now < due()) return false;
        last_ = now;
        pending_ = false;
        return true;
    }

private:
    Clock::duration gap_;
    std::optional<Clock::time_point> last_;  // the last repaint
    bool pending_ = false;                   // a change not yet repainted
};

}  // namespace hvx_core
