#include <hvx_core/channel.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace {

using hvx_core::RecvStatus;

TEST(Channel, DeliversInOrderThenReportsDisconnect) {
    auto [tx, rx] = hvx_core::channel<int>();
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    ASSERT_TRUE(tx.send(1));
    ASSERT_TRUE(tx.send(2));
    { auto dropped = std::move(tx); }
    auto first = rx.try_recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first.value, 1);
    EXPECT_EQ(*rx.try_recv().value, 2);
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
}

TEST(Channel, StaysConnectedWhileAnyCopyOfTheSenderLives) {
    auto [tx, rx] = hvx_core::channel<int>();
    auto copy = tx;
    { auto dropped = std::move(tx); }
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    copy.send(7);
    EXPECT_EQ(*rx.try_recv().value, 7);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
    auto [tx, rx] = hvx_core::channel<int>();
    EXPECT_TRUE(tx.connected());
    { auto dropped = std::move(rx); }
    EXPECT_FALSE(tx.connected());
    EXPECT_FALSE(tx.send(1));
}

TEST(Channel, ManyProducersLoseNothing) {
    auto [tx, rx] = hvx_core::channel<int>();
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([tx = tx, p] {
            for (int i = 0; i < 1000; ++i) tx.send(p * 1000 + i);
        });
    { auto dropped = std::move(tx); }
    long sum = 0;
    int count = 0;
    for (;;) {
        auto got = rx.recv();
        if (!got) break;
        sum += *got.value;
        ++count;
    }
    for (auto& t : producers) t.join();
    EXPECT_EQ(count, 4000);
    EXPECT_EQ(sum, 3999L * 4000 / 2);
}

TEST(Oneshot, OneAnswerThenDisconnected) {
    auto [tx, rx] = hvx_core::oneshot<std::string>();
    std::thread worker([tx = std::move(tx)]() mutable { std::move(tx).send("done"); });
    auto got = rx.recv_for(std::chrono::seconds(5));
    worker.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got.value, "done");
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
}

TEST(Oneshot, DroppedSenderIsDisconnected) {
    auto [tx, rx] = hvx_core::oneshot<int>();
    { auto dropped = std::move(tx); }
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
}

TEST(Channel, CloseRefusesSendsAndDiscardsWhatIsQueued) {
    auto [tx, rx] = hvx_core::channel<std::shared_ptr<int>>();
    auto value = std::make_shared<int>(1);
    ASSERT_TRUE(tx.send(value));
    rx.close();
    EXPECT_EQ(value.use_count(), 1) << "the queued copy was destroyed";
    EXPECT_FALSE(tx.connected());
    EXPECT_FALSE(tx.send(value));
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
    EXPECT_EQ(rx.recv().status, RecvStatus::Disconnected) << "a closed receiver does not wait for its live sender";
}

TEST(Channel, WakerHearsSendsAndTheLastSenderLeaving) {
    auto [tx, rx] = hvx_core::channel<int>();
    int woken = 0;
    EXPECT_FALSE(rx.arm([&] { ++woken; })) << "nothing queued";
    tx.send(1);
    EXPECT_EQ(woken, 1);
    EXPECT_TRUE(rx.arm([] {})) << "a value is waiting";
    rx.try_recv();
    EXPECT_FALSE(rx.arm([&] { ++woken; }));
    auto copy = tx;
    tx.reset();
    EXPECT_EQ(woken, 1) << "one sender is left";
    copy.reset();
    EXPECT_EQ(woken, 2);
    EXPECT_TRUE(rx.arm([] {})) << "disconnected";
}

TEST(Channel, AMovedReceiverCallsNoWakerArmedBeforeTheMove) {
    // The wait that armed the receiver disarms the moved-from one, which reaches no channel: a
    // waker left in the channel would call into a wait that has ended.
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        auto [tx, rx] = hvx_core::channel<int>();
        int woken = 0;
        ASSERT_FALSE(rx.arm([&] { ++woken; }));
        std::optional<hvx_core::Receiver<int>> moved;
        if (assign) moved.emplace() = std::move(rx);
        else moved.emplace(std::move(rx));
        rx.disarm();
        tx.send(1);
        EXPECT_EQ(woken, 0);
        EXPECT_EQ(moved->try_recv().value, 1) << "the moved receiver still receives";
        EXPECT_FALSE(moved->arm([&] { ++woken; }));
        tx.send(2);
        EXPECT_EQ(woken, 1) << "and takes a new waker";
    }
}

}  // namespace
