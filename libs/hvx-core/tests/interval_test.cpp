// The interval's schedule stepped by hand: ticks on the grid, missed ticks skipped rather than
// caught up, and a reset that makes the next tick due at once. Then the interval on a runtime,
// where only what needs no waiting is checked.
#include <hvx_core/interval.hpp>
#include <hvx_core/task_handle.hpp>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace async = hvx_core::async;
using Time = async::Clock::time_point;

const Time t0 = Time{} + 1000s;

TEST(TickSchedule, TicksKeepToTheGridAndSkipWhatWasMissed) {
    struct Step {
        const char* what;
        std::chrono::milliseconds taken_at;  // after t0
        std::chrono::milliseconds next_due;
    };
    const std::vector<Step> steps{
        {"the first tick, on time", 0ms, 100ms},
        {"a tick taken a little late keeps the grid", 130ms, 200ms},
        {"a tick taken on time", 200ms, 300ms},
        {"three periods late: the missed ticks are skipped", 650ms, 700ms},
        {"late exactly onto a grid point: that point counts as passed", 900ms, 1000ms},
    };
    async::TickSchedule schedule(t0, 100ms);
    EXPECT_EQ(schedule.due(), t0);
    for (const auto& s : steps) {
        schedule.taken(t0 + s.taken_at);
        EXPECT_EQ(schedule.due(), t0 + s.next_due) << s.what;
    }
}

TEST(TickSchedule, AResetMakesTheNextTickDueAtOnceOnANewGrid) {
    async::TickSchedule schedule(t0, 100ms);
    schedule.taken(t0);
    schedule.reset(t0 + 40ms);
    EXPECT_EQ(schedule.due(), t0 + 40ms);
    schedule.taken(t0 + 40ms);
    EXPECT_EQ(schedule.due(), t0 + 140ms);
    schedule.taken(t0 + 390ms);
    EXPECT_EQ(schedule.due(), t0 + 440ms);
}

TEST(Interval, TheFirstTickAndATickAfterAResetComeAtOnce) {
    asio::io_context io;
    std::vector<int> ticks;
    async::Interval interval(1h);
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            const bool first = co_await interval.tick();
            ticks.push_back(first ? 1 : -1);
            interval.reset();
            const bool second = co_await interval.tick();
            ticks.push_back(second ? 2 : -2);
        },
        asio::detached);
    io.run_for(1s);  // ends when the task does: neither tick waits
    EXPECT_EQ(ticks, (std::vector<int>{1, 2}));
    EXPECT_GT(interval.due(), async::Clock::now() + 30min) << "the next tick is a period away";
}

TEST(Interval, AnAbortedTaskStopsWaitingForItsTick) {
    asio::io_context io;
    std::optional<bool> ticked;
    async::Interval interval(1h);
    // Named, so that the coroutine's captures outlive it.
    auto body = [&]() -> asio::awaitable<void> {
        co_await asio::this_coro::throw_if_cancelled(false);  // to see the answer rather than a throw
        co_await interval.tick();  // the first, at once
        ticked = co_await interval.tick();
    };
    const auto task = async::TaskHandle::spawn(io.get_executor(), body(), "test", "interval");
    io.poll();
    EXPECT_FALSE(ticked);
    task.abort();
    io.run_for(1s);
    EXPECT_EQ(ticked, false);
    EXPECT_TRUE(task.finished());
}

}  // namespace
