// The watch value: versions that fold, receivers that look independently, the close, and a wait
// on a runtime woken from another thread.
#include <hvx_core/async_wait.hpp>
#include <hvx_core/watch.hpp>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace async = hvx_core::async;

TEST(Watch, ReceiversSeeFoldedChangesEachOnTheirOwn) {
    hvx_core::WatchSender<int> tx(1);
    auto early = tx.subscribe();
    EXPECT_FALSE(early.has_changed()) << "a new receiver has seen the current version";
    tx.send(2);
    tx.modify([](int& v) { v += 10; });
    auto late = early.subscribe();
    EXPECT_TRUE(early.has_changed());
    EXPECT_FALSE(late.has_changed());
    EXPECT_EQ(early.borrow(), 12) << "two changes, one look at the latest";
    EXPECT_FALSE(early.has_changed());

    late.modify([](int& v) { v = 5; });  // a sharing party may change the value too
    EXPECT_TRUE(early.has_changed());
    EXPECT_TRUE(late.has_changed());
    EXPECT_EQ(late.borrow(), 5);

    EXPECT_FALSE(early.closed());
    tx.close();
    EXPECT_TRUE(early.closed());
    late.modify([](int& v) { v = 99; });
    EXPECT_EQ(late.borrow(), 5) << "nothing changes a closed watch";
    EXPECT_TRUE(early.wait_changed_for(0ms)) << "a closed watch never blocks a wait";
}

TEST(Watch, AWaitOnARuntimeWakesForChangesAndForTheClose) {
    hvx_core::WatchSender<int> tx(0);
    auto rx = tx.subscribe();
    auto [done_tx, done_rx] = hvx_core::oneshot<std::vector<int>>();
    auto [armed_tx, armed_rx] = hvx_core::channel<bool>();
    asio::io_context runtime(1);
    asio::co_spawn(
        runtime,
        [&rx, armed = armed_tx, done = std::move(done_tx)]() mutable -> asio::awaitable<void> {
            std::vector<int> seen;
            for (;;) {
                armed.send(true);
                const auto wake = co_await async::wait_ready(rx, std::nullopt);
                if (wake != async::Wake::Ready || rx.closed()) break;
                seen.push_back(rx.borrow());
            }
            std::move(done).send(std::move(seen));
        },
        asio::detached);
    armed_tx.reset();
    std::thread engine([&] { runtime.run(); });

    ASSERT_TRUE(armed_rx.recv_for(30s));
    tx.send(7);
    ASSERT_TRUE(armed_rx.recv_for(30s)) << "the first change was taken";
    tx.close();
    auto seen = done_rx.recv_for(30s);
    engine.join();
    ASSERT_TRUE(seen);
    ASSERT_FALSE(seen.value->empty());
    EXPECT_EQ(seen.value->back(), 7);
}

TEST(Watch, AMovedReceiverCallsNoWakerArmedBeforeTheMove) {
    // As with the channel: the wait that armed the receiver disarms the moved-from one.
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        hvx_core::WatchSender<int> tx(0);
        auto rx = tx.subscribe();
        int woken = 0;
        ASSERT_FALSE(rx.arm([&] { ++woken; }));
        std::optional<hvx_core::WatchReceiver<int>> moved;
        if (assign) moved.emplace() = std::move(rx);
        else moved.emplace(std::move(rx));
        rx.disarm();
        tx.send(1);
        EXPECT_EQ(woken, 0);
        EXPECT_TRUE(moved->has_changed()) << "the moved receiver still sees the change";
        EXPECT_EQ(moved->borrow(), 1);
        EXPECT_FALSE(moved->arm([&] { ++woken; }));
        tx.send(2);
        EXPECT_EQ(woken, 1) << "and takes a new waker";
    }
}

}  // namespace
