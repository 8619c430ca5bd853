// A task's waits on its one timer: what ends a wait, and the wakes that must not end one (a cancel
// posted by an earlier wait, a change before the wait's first instant, a wake after the task).
// Each step is driven by hand on a runtime that only runs what is ready, so no test waits on time.
#include <hvx_core/task_waiter.hpp>

#include <hvx_core/async_wait.hpp>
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
using hvx_core::async::Clock;
using hvx_core::async::TaskWaiter;
using hvx_core::async::Wake;

// A source whose wakers the test calls itself; ready once `ready` is set.
struct HandSource {
    bool ready = false;
    std::vector<std::function<void()>> wakers;  // every waker armed, oldest first
    int arms = 0;
    int disarms = 0;

    bool arm(std::function<void()> waker) {
        ++arms;
        if (ready) return true;
        wakers.push_back(std::move(waker));
        return false;
    }
    void disarm() { ++disarms; }
};

// Several sources waited on at once, as a connection's loop does: every one is armed even when an
// earlier one is ready, so a ready answer can leave wakers behind in the others.
struct BothSources {
    HandSource& first;
    HandSource& second;

    bool arm(const std::function<void()>& waker) {
        bool ready = first.arm(waker);
        ready |= second.arm(waker);
        return ready;
    }
    void disarm() {
        first.disarm();
        second.disarm();
    }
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
        EXPECT_EQ(source.disarms, source.arms) << "every arm is taken back, ready or not";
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

TEST(TaskWaiter, ASourceThatAnswersReadyIsDisarmedToo) {
    // The waker left in the source that was not ready must not outlive the wait: it points at the
    // waiter, which a later call would find gone.
    for (const bool kept_waiter : {true, false}) {
        SCOPED_TRACE(kept_waiter ? "a kept waiter" : "a one-off wait");
        asio::io_context io;
        asio::cancellation_signal abort;
        HandSource idle;
        HandSource ready;
        ready.ready = true;
        BothSources both{idle, ready};
        std::optional<Wake> woke;
        spawn(io, abort, [&]() -> asio::awaitable<void> {
            if (kept_waiter) {
                TaskWaiter waiter(co_await asio::this_coro::executor);
                woke = co_await waiter.wait(both, std::nullopt);
            } else {
                woke = co_await hvx_core::async::wait_ready(both, std::nullopt);
            }
        });
        io.poll();
        ASSERT_EQ(woke, Wake::Ready);
        ASSERT_EQ(idle.wakers.size(), 1u) << "the idle source kept a waker";
        EXPECT_EQ(idle.disarms, 1) << "and it was taken back when the wait ended";
        EXPECT_EQ(ready.disarms, 1);
    }
}

TEST(TaskWaiter, AOneOffWaitKeepsTheRules) {
    // wait_ready is the same waiter used once: woken by its source it looks again, and every arm
    // is taken back.
    asio::io_context io;
    asio::cancellation_signal abort;
    HandSource source;
    std::vector<Wake> woke;
    spawn(io, abort, [&]() -> asio::awaitable<void> {
        woke.push_back(co_await hvx_core::async::wait_ready(source, std::nullopt));
        woke.push_back(co_await hvx_core::async::wait_ready(source, Clock::now() - 1ms));
    });
    io.poll();
    ASSERT_EQ(source.wakers.size(), 1u);
    source.wakers[0]();  // woken, but not ready: it arms again
    io.poll();
    ASSERT_TRUE(woke.empty());
    ASSERT_EQ(source.wakers.size(), 2u);
    source.ready = true;
    source.wakers[1]();
    io.poll();
    EXPECT_EQ(woke, (std::vector<Wake>{Wake::Ready, Wake::Ready})) << "the second found the source ready";
    EXPECT_EQ(source.disarms, source.arms);
}

}  // namespace
