/*
 * Checks that repaint_after asks its context for a frame 2 ms later than the given delay, by
 * bracketing the call between two clock readings.
 */
#include <hvx_core/repaint_after.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stands in for the toolkit's context: records the deadline it was asked for.
struct RecordingContext {
    std::optional<Clock::time_point> deadline;
    void request_repaint_at(Clock::time_point when) { deadline = when; }
};

TEST(RepaintAfter, SchedulesTheNextFrameAfterTheDeadline) {
    RecordingContext ctx;
    const auto before = Clock::now();
    hvx_core::repaint_after(ctx, 0.25);
    const auto after = Clock::now();
    ASSERT_TRUE(ctx.deadline);
    // The deadline counts from a moment between the two readings, so 250 ms plus the 2 ms margin
    // is at least 252 ms from before and at most 252 ms from after, however slow the machine.
    EXPECT_GE(*ctx.deadline - before, 252ms);
    EXPECT_LE(*ctx.deadline - after, 252ms);
}

TEST(RepaintAfter, NegativeOrNaNDelaysWaitOnlyTheMargin) {
    for (double seconds : {-3.0, std::nan("")}) {
        RecordingContext ctx;
        const auto before = Clock::now();
        hvx_core::repaint_after(ctx, seconds);
        const auto after = Clock::now();
        ASSERT_TRUE(ctx.deadline);
        EXPECT_LE(*ctx.deadline - after, 2ms) << seconds;
        EXPECT_GE(*ctx.deadline - before, 2ms) << seconds;
    }
}

}  // namespace
