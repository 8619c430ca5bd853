// A task's waits on its one timer: what ends a wait, and the wakes that must not end one (a cancel
// posted by an earlier wait, a change before the wait's first instant, a wake after the task).
// Each step is driven by hand on a runtime that only runs what is ready, so no test waits on time.
#include <mb_engine/task_waiter.hpp>

#include <hvx_core/channel.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using mb_engine::wait::Clock;
using mb_engine::wait::TaskWaiter;
using mb_engine::wait::Wake;

// A source whose wakers the test calls itself; ready once `ready` is set.
struct HandSource {
    bool ready = false;
    std::vector<std::function<void()>> wakers;  // every waker armed, oldest first
    int disarms = 0;

    bool arm(std::function<void()> waker) {
        if (ready) return true;
        wakers.push_back(std::move(waker));
        return false;
    }
    void disarm() { ++disarms; }
};

// Runs `body` on `io` as a task that `abort` cancels.
void spawn(asio::io_context& io, asio::cancellation_signal& abort, std::function<asio::awaitable<void>()> body) {
    asio::co_spawn(io, std::move(body), asio::bind_cancellation_slot(abort.slot(), [](std::exception_ptr e) {
                       if (e) std::rethrow_exception(e);
                   }));
}

TEST(TaskWaiter, EndsOnItsSourceItsDeadlineOrTheTasksCancellation) {
    struct Case {
        const char* name;
        bool ready_at_once;
        std::optional<Clock::duration> deadline;  // from now; none: no deadline
        bool cancel;
        Wake expected;
    };
    const std::vector<Case> cases{
        {"source ready when armed", true, std::nullopt, false, Wake::Ready},
        {"deadline already passed", false, -1s, false, Wake::Deadline},
        {"task cancelled", false, std::nullopt, true, Wake::Cancelled},
        {"cancelled before a far deadline", false, 1h, true, Wake::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asio::io_context io;
        asio::cancellation_signal abort;
        HandSource source;
        source.ready = c.ready_at_once;
        std::optional<Wake> woke;
        spawn(io, abort, [&]() -> asio::awaitable<void> {
            TaskWaiter waiter(co_await asio::this_coro::executor);
            std::optional<Clock::time_point> deadline;
            if (c.deadline) deadline = Clock::now() + *c.deadline;
            woke = co_await waiter.wait(source, deadline);
        });
        io.poll();
        if (c.cancel) {
            EXPECT_FALSE(woke) << "ended before the cancellation";
            abort.emit(asio::cancellation_type::terminal);
            io.poll();
        }
        ASSERT_TRUE(woke);
        EXPECT_EQ(*woke, c.expected);
        EXPECT_EQ(source.disarms, int(source.wakers.size())) << "every armed waker is taken back";
    }
}

TEST(TaskWaiter, AValueSentFromAnotherThreadEndsAWaitWithoutDeadline) {
    asio::io_context io;
    asio::cancellation_signal abort;
    auto [tx, rx] = hvx_core::channel<int>();
    std::optional<Wake> woke;
    spawn(io, abort, [&]() -> asio::awaitable<void> {
        TaskWaiter waiter(co_await asio::this_coro::executor);
        woke = co_await waiter.wait(rx, std::nullopt);
    });
    io.poll();
    ASSERT_FALSE(woke);
    std::thread([&] { tx.send(7); }).join();
    io.run();  // ends with the task: only the posted wake can end the wait
    EXPECT_EQ(woke, Wake::Ready);
    EXPECT_EQ(rx.try_recv().value, 7);
}

TEST(TaskWaiter, AnEarlierWaitsWakeLeavesTheWaitUnderWayAlone) {
    asio::io_context io;
    asio::cancellation_signal abort;
    HandSource source;
    std::vector<Wake> woke;
    spawn(io, abort, [&]() -> asio::awaitable<void> {
        TaskWaiter waiter(co_await asio::this_coro::executor);
        woke.push_back(co_await waiter.wait(source, Clock::now() - 1ms));
        woke.push_back(co_await waiter.wait(source, std::nullopt));
    });
    io.poll();
    ASSERT_EQ(woke, std::vector<Wake>{Wake::Deadline});
    ASSERT_EQ(source.wakers.size(), 2u);
    // The first wait's waker, called late (a sender that found it armed just before it ended).
    source.wakers[0]();
    io.poll();
    EXPECT_EQ(woke.size(), 1u) << "a stale wake ended the second wait";
    EXPECT_EQ(source.wakers.size(), 2u) << "a stale wake made the second wait look again";
    // The second wait's own waker makes it look again: not ready yet, so it waits on.
    source.wakers[1]();
    io.poll();
    EXPECT_EQ(woke.size(), 1u);
    ASSERT_EQ(source.wakers.size(), 3u) << "it armed the source again";
    source.ready = true;
    source.wakers[2]();
    io.poll();
    EXPECT_EQ(woke, (std::vector<Wake>{Wake::Deadline, Wake::Ready}));
}

TEST(TaskWaiter, AWakeBeforeTheFirstInstantOrAfterTheTaskWakesNothing) {
    asio::io_context io;
    asio::cancellation_signal abort;
    HandSource source;
    std::optional<Wake> woke;
    spawn(io, abort, [&]() -> asio::awaitable<void> {
        TaskWaiter waiter(co_await asio::this_coro::executor);
        woke = co_await waiter.wait(source, std::nullopt, Clock::now() + 1h);
    });
    io.poll();
    ASSERT_EQ(source.wakers.size(), 1u);
    source.wakers[0]();  // before the wait's first instant
    io.poll();
    EXPECT_FALSE(woke);
    EXPECT_EQ(source.wakers.size(), 1u) << "the wait did not even look again";

    // A wake posted while the task ends finds no waiter.
    abort.emit(asio::cancellation_type::terminal);
    asio::io_context later_io;
    asio::cancellation_signal later_abort;
    HandSource later;
    spawn(later_io, later_abort, [&]() -> asio::awaitable<void> {
        TaskWaiter waiter(co_await asio::this_coro::executor);
        co_await waiter.wait(later, std::nullopt);
    });
    later_io.poll();
    ASSERT_EQ(later.wakers.size(), 1u);
    later_abort.emit(asio::cancellation_type::terminal);  // the task's end is queued first
    later.wakers[0]();                                   // then its cancel
    later_io.poll();                                     // the task's end, then the cancel that finds nothing
    EXPECT_TRUE(later_io.stopped());
    io.poll();
    EXPECT_EQ(woke, Wake::Cancelled);
}

}  // namespace
