/*
 * Feeds the scheduler explicit time points, so the deadline checks never sleep. Requests go in
 * through request_at or a handle, sleep_budget gives the time the window may still wait (no value
 * means until input), and frame_started drops a deadline that has come due. Counting calls of the
 * wake callback shows what a handle does from another thread, once disabled and after its
 * scheduler is destroyed.
 */
#include <tessel_ui/repaint_scheduler.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Clock = tessel_ui::RepaintScheduler::Clock;
using namespace std::chrono_literals;

TEST(RepaintScheduler, SleepsUntilInputWithoutRequests) {
    tessel_ui::RepaintScheduler s(nullptr);
    EXPECT_FALSE(s.sleep_budget(Clock::now()));
}

TEST(RepaintScheduler, EarliestDeadlineWinsAndIsClearedOnceDue) {
    tessel_ui::RepaintScheduler s(nullptr);
    auto now = Clock::now();
    s.request_at(now + 500ms);
    s.request_at(now + 100ms);
    s.request_at(now + 300ms);
    EXPECT_EQ(*s.sleep_budget(now), 100ms);
    s.frame_started(now + 50ms);  // not due yet: kept
    EXPECT_EQ(*s.sleep_budget(now + 50ms), 50ms);
    s.frame_started(now + 100ms);
    EXPECT_FALSE(s.sleep_budget(now + 100ms));
}

TEST(RepaintScheduler, HandleFromAnotherThreadWakesAndAsksForAFrame) {
    std::atomic<int> wakes{0};
    tessel_ui::RepaintScheduler s([&] { ++wakes; });
    // The thread holds its own copy of the handle, and joining it first makes the count final
    // before it is read.
    std::thread other([h = s.handle()] { h.request(); });
    other.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(*s.sleep_budget(Clock::now()), Clock::duration::zero());
    s.frame_started(Clock::now());
    EXPECT_FALSE(s.sleep_budget(Clock::now()));
    s.handle().disable();
    s.handle().request();
    EXPECT_EQ(wakes.load(), 1) << "a disabled handle must not wake the window";
}

// A worker that finishes after the window went still holds its handle; asking through it must
// neither wake nor touch the scheduler that is gone.
TEST(RepaintScheduler, AHandleThatOutlivesItsSchedulerAsksForNothing) {
    std::atomic<int> wakes{0};
    hvx_core::RepaintHandle kept;
    {
        tessel_ui::RepaintScheduler s([&] { ++wakes; });
        kept = s.handle();
        kept.request();
    }
    kept.request();
    EXPECT_EQ(wakes.load(), 1);
}

}  // namespace
