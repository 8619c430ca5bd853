// The channel and the change notice as an engine meets them: values and notices from other threads,
// awaited on a runtime running on its own thread.
#include <hvx_core/async_wait.hpp>
#include <hvx_core/change_notice.hpp>
#include <hvx_core/channel.hpp>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using hvx_core::RecvStatus;
namespace async = hvx_core::async;

// A runtime on its own thread, stopped and joined at the end of the test.
struct Runtime {
    asio::io_context context{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(context);
    std::thread thread{[this] { context.run(); }};

    ~Runtime() {
        work.reset();
        context.stop();
        thread.join();
    }
};

TEST(AsyncChannel, ReceivesEverySendFromManyThreadsInOrderThenTheDisconnect) {
    constexpr int producers = 4;
    constexpr int each = 2000;
    auto [tx, rx] = hvx_core::channel<int>();
    auto [done_tx, done_rx] = hvx_core::oneshot<std::vector<int>>();
    Runtime runtime;
    asio::co_spawn(
        runtime.context,
        [&rx, done = std::move(done_tx)]() mutable -> asio::awaitable<void> {
            std::vector<int> got;
            for (;;) {
                auto received = co_await async::receive(rx);
                if (received.status == RecvStatus::Disconnected) break;
                got.push_back(*received.value);
            }
            std::move(done).send(std::move(got));
        },
        asio::detached);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([tx = tx, p] {
            for (int i = 0; i < each; ++i) EXPECT_TRUE(tx.send(p * each + i));
        });
    tx.reset();
    for (auto& t : threads) t.join();

    auto got = done_rx.recv_for(30s);
    ASSERT_TRUE(got) << "the receiver heard the last sender leave";
    ASSERT_EQ(got.value->size(), std::size_t{producers * each});
    std::vector<int> next(producers);
    for (int value : *got.value) {
        const int p = value / each;
        EXPECT_EQ(value, p * each + next[p]++) << "each sender's values arrive in the order sent";
    }
}

TEST(AsyncChannel, CloseEndsAWaitUnderWay) {
    auto [tx, rx] = hvx_core::channel<int>();
    auto [done_tx, done_rx] = hvx_core::oneshot<RecvStatus>();
    Runtime runtime;
    auto [armed_tx, armed_rx] = hvx_core::oneshot<bool>();
    asio::co_spawn(
        runtime.context,
        [&rx, armed = std::move(armed_tx), done = std::move(done_tx)]() mutable -> asio::awaitable<void> {
            std::move(armed).send(true);
            auto received = co_await async::receive(rx);
            std::move(done).send(received.status);
        },
        asio::detached);
    ASSERT_TRUE(armed_rx.recv_for(30s));
    // Closed on the runtime's thread after the wait began (posts run in order).
    asio::post(runtime.context, [&rx] { rx.close(); });
    auto got = done_rx.recv_for(30s);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got.value, RecvStatus::Disconnected);
    EXPECT_FALSE(tx.send(1));
}

TEST(AsyncChannel, DeadlineAndAbortEndTheWait) {
    auto [tx, rx] = hvx_core::channel<int>();
    asio::io_context context(1);
    std::optional<async::Wake> by_deadline;
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> { by_deadline = co_await async::wait_ready(rx, async::Clock::now() + 1ms); },
        asio::detached);
    context.run();
    EXPECT_EQ(by_deadline, async::Wake::Deadline);

    async::Abort abort;
    bool ended = false;
    asio::co_spawn(context, [&]() -> asio::awaitable<void> { co_await async::receive(rx); },
                   asio::bind_cancellation_slot(abort.signal.slot(), [&](std::exception_ptr) { ended = true; }));
    context.restart();
    context.poll();
    EXPECT_FALSE(ended) << "still waiting";
    abort.abort();
    context.run();
    EXPECT_TRUE(ended) << "the abort cut the wait short";
    EXPECT_TRUE(tx.send(1)) << "the receiver is still open";
}

TEST(ChangeNotice, StoresOnePermit) {
    hvx_core::ChangeNotice notice;
    notice.notify();
    notice.notify();
    notice.notify();
    EXPECT_TRUE(notice.wait_for(0ms)) << "the stored permit";
    EXPECT_FALSE(notice.wait_for(0ms)) << "further notifies were absorbed";

    int woken = 0;
    EXPECT_FALSE(notice.arm([&] { ++woken; }));
    notice.notify();
    notice.notify();
    EXPECT_EQ(woken, 2) << "the installed waker hears every notify";
    notice.disarm();
    notice.notify();
    EXPECT_EQ(woken, 2) << "disarmed";
    EXPECT_TRUE(notice.arm([] {})) << "the stored permit";
    EXPECT_FALSE(notice.arm([] {})) << "consumed by the first wait";
}

// Every notify given after the waiter took the previous one wakes it: a notify that lands while the
// waiter looks is never lost. Each round waits for the waiter's answer before the next notify, so a
// lost wake-up leaves a round unanswered.
constexpr int rounds = 2000;

void expect_every_round_answered(hvx_core::ChangeNotice& notice, hvx_core::Receiver<int>& answers) {
    for (int round = 0; round < rounds; ++round) {
        notice.notify();
        auto got = answers.recv_for(30s);
        ASSERT_TRUE(got) << "round " << round;
        ASSERT_EQ(*got.value, round);
    }
}

TEST(ChangeNotice, NoWakeUpIsLostOnARuntime) {
    hvx_core::ChangeNotice notice;
    auto [answer_tx, answer_rx] = hvx_core::channel<int>();
    Runtime runtime;
    asio::co_spawn(
        runtime.context,
        [&notice, answer = std::move(answer_tx)]() -> asio::awaitable<void> {
            for (int round = 0; round < rounds; ++round) {
                const async::Wake wake = co_await async::wait_ready(notice, std::nullopt);
                if (wake != async::Wake::Ready) co_return;
                answer.send(round);
            }
        },
        asio::detached);
    expect_every_round_answered(notice, answer_rx);
}

TEST(ChangeNotice, NoWakeUpIsLostOnAThread) {
    hvx_core::ChangeNotice notice;
    auto [answer_tx, answer_rx] = hvx_core::channel<int>();
    std::thread waiter([&notice, answer = std::move(answer_tx)] {
        for (int round = 0; round < rounds; ++round) {
            if (!notice.wait_for(30s)) return;
            answer.send(round);
        }
    });
    expect_every_round_answered(notice, answer_rx);
    waiter.join();
}

}  // namespace
