// Task handles on a runtime driven by the test: a timed await that ends with the task or with its
// limit, an abort that cuts the task's wait short, and copies that share one task.
#include <hvx_core/task_handle.hpp>

#include <hvx_core/change_notice.hpp>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
namespace async = hvx_core::async;

// Waits for `notice` (which nothing notifies unless the test does), then counts.
asio::awaitable<void> waiter(std::shared_ptr<hvx_core::ChangeNotice> notice, int& steps) {
    const async::Wake wake = co_await async::wait_ready(*notice, std::nullopt);
    if (wake == async::Wake::Ready) ++steps;
}

// A runtime with one waiting task on it.
struct Waiting {
    asio::io_context io;
    std::shared_ptr<hvx_core::ChangeNotice> notice = std::make_shared<hvx_core::ChangeNotice>();
    int steps = 0;
    async::TaskHandle task = async::TaskHandle::spawn(io.get_executor(), waiter(notice, steps), "test", "waiter");
};

TEST(TaskHandle, AJoinEndsWhenTheTaskEnds) {
    Waiting w;
    auto& [io, notice, steps, task] = w;
    std::optional<bool> joined;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { joined = co_await task.join_for(1h); }, asio::detached);
    io.poll();
    EXPECT_FALSE(task.finished());
    EXPECT_FALSE(joined);
    notice->notify();
    io.poll();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(task.finished());
    EXPECT_EQ(joined, true);
}

TEST(TaskHandle, AJoinGivesUpAtItsLimitAndTheTaskGoesOn) {
    Waiting w;
    auto& [io, notice, steps, task] = w;
    std::optional<bool> joined;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { joined = co_await task.join_for(0ms); }, asio::detached);
    for (int i = 0; i < 3; ++i) io.poll();  // the limit has passed already
    EXPECT_EQ(joined, false);
    EXPECT_FALSE(task.finished());
    notice->notify();
    io.restart();
    io.poll();
    EXPECT_TRUE(task.finished());
    EXPECT_EQ(steps, 1);
}

TEST(TaskHandle, AnAbortFromACopyEndsTheTaskAndEveryJoinSeesIt) {
    Waiting w;
    auto& [io, notice, steps, task] = w;
    const async::TaskHandle abort_only = task;
    std::optional<bool> first, second;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { first = co_await task.join_for(1h); }, asio::detached);
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { second = co_await task.join_for(1h); }, asio::detached);
    io.poll();
    abort_only.abort();
    io.poll();
    EXPECT_TRUE(task.finished());
    EXPECT_EQ(steps, 0) << "the wait was cut short, not satisfied";
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, true);
    abort_only.abort();  // twice is harmless
    io.poll();
}

TEST(TaskHandle, AnAbortAfterItsRuntimeWasTornDownReachesNothing) {
    // The runtime goes first with the task suspended, as at an engine's end: the task's frames and
    // the wait its abort would cut are gone, and its owner, destroyed later, still aborts. Under
    // AddressSanitizer that abort reaching the freed wait fails the test.
    auto io = std::make_unique<asio::io_context>();
    auto notice = std::make_shared<hvx_core::ChangeNotice>();
    int steps = 0;
    const async::TaskHandle task = async::TaskHandle::spawn(io->get_executor(), waiter(notice, steps), "test", "waiter");
    io->poll();
    ASSERT_FALSE(task.finished());
    io.reset();
    task.abort();
    EXPECT_EQ(steps, 0);
}

TEST(TaskHandle, AHandleOfNoTaskCountsAsEnded) {
    asio::io_context io;
    const async::TaskHandle none;
    EXPECT_FALSE(none.valid());
    EXPECT_TRUE(none.finished());
    none.abort();
    std::optional<bool> joined;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { joined = co_await none.join_for(1h); }, asio::detached);
    io.poll();
    EXPECT_EQ(joined, true);
}

}  // namespace
