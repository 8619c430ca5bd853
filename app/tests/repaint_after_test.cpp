#include <hvx_core/repaint_after.hpp>
#include <tessel_ui/context.hpp>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The helper drives the toolkit's own context: the next frame is due no earlier than asked.
TEST(RepaintAfter, SchedulesTheToolkitsNextFrameAfterTheDeadline) {
    tessel_ui::RepaintScheduler scheduler([] {});
    tessel_ui::Context ctx(scheduler);
    const auto now = tessel_ui::RepaintScheduler::Clock::now();
    hvx_core::repaint_after(ctx, 0.25);
    auto budget = scheduler.sleep_budget(now);
    ASSERT_TRUE(budget);
    EXPECT_GE(*budget, 252ms);
    EXPECT_LT(*budget, 352ms);

    tessel_ui::RepaintScheduler other([] {});
    tessel_ui::Context ctx2(other);
    hvx_core::repaint_after(ctx2, -3.0);
    budget = other.sleep_budget(tessel_ui::RepaintScheduler::Clock::now());
    ASSERT_TRUE(budget);
    EXPECT_LE(*budget, 2ms) << "a negative delay waits only the 2 ms margin";
}

}  // namespace
