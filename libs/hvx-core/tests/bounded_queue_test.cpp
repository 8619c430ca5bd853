// The bounded queue under its three bounds, its closing and its two ways of waiting.
#include <hvx_core/bounded_queue.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using hvx_core::BoundedQueue;
using hvx_core::Offered;
using hvx_core::QueueLimits;

std::vector<std::string> take_all(BoundedQueue<std::string>& q) {
    std::vector<std::string> out;
    q.take(out, 1000);
    return out;
}

TEST(BoundedQueue, RefusesPastTheCountOrTheWeight) {
    const struct {
        QueueLimits limits;
        std::vector<std::size_t> weights;
        std::vector<Offered> offered;
    } cases[] = {
        {{2}, {0, 0, 0}, {Offered::Queued, Offered::Queued, Offered::Full}},
        {{10, 5}, {3, 2, 1}, {Offered::Queued, Offered::Queued, Offered::Full}},
        {{10, 5}, {6, 5}, {Offered::Full, Offered::Queued}},
    };
    for (const auto& c : cases) {
        BoundedQueue<std::string> q(c.limits);
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            EXPECT_EQ(q.offer(std::to_string(i), c.weights[i]), c.offered[i]) << "offer " << i;
    }
}

TEST(BoundedQueue, TakingFreesTheWeightAgain) {
    BoundedQueue<std::string> q({10, 4});
    ASSERT_EQ(q.offer("a", 4), Offered::Queued);
    EXPECT_EQ(q.offer("b", 1), Offered::Full);
    std::vector<std::string> out;
    q.take(out, 1);
    EXPECT_EQ(q.offer("b", 4), Offered::Queued);
}

TEST(BoundedQueue, KeptValuesWaitAsideAndComeLast) {
    BoundedQueue<std::string> q({1, 100, 1});
    ASSERT_EQ(q.offer("first"), Offered::Queued);
    EXPECT_EQ(q.offer("dropped"), Offered::Full);
    EXPECT_EQ(q.offer("kept", 0, true), Offered::Queued);
    EXPECT_EQ(q.offer("no room aside", 0, true), Offered::Full);
    EXPECT_EQ(take_all(q), (std::vector<std::string>{"first", "kept"}));
}

TEST(BoundedQueue, ClosingRefusesOffersAndLeavesWhatIsQueued) {
    BoundedQueue<std::string> q({4});
    ASSERT_EQ(q.offer("a"), Offered::Queued);
    q.close();
    EXPECT_EQ(q.offer("b"), Offered::Closed);
    EXPECT_FALSE(q.drained());
    std::optional<std::string> got;
    EXPECT_EQ(q.receive_for(0ms, got), BoundedQueue<std::string>::Wait::Value);
    EXPECT_EQ(got, "a");
    EXPECT_TRUE(q.drained());
    EXPECT_EQ(q.receive_for(0ms, got), BoundedQueue<std::string>::Wait::Closed);
}

TEST(BoundedQueue, ClearDropsWhatIsQueued) {
    BoundedQueue<std::string> q({4, 10, 1});
    ASSERT_EQ(q.offer("a", 10), Offered::Queued);
    ASSERT_EQ(q.offer("b", 0, true), Offered::Queued);
    q.clear();
    std::optional<std::string> got;
    EXPECT_EQ(q.receive_for(0ms, got), BoundedQueue<std::string>::Wait::Timeout);
    EXPECT_EQ(q.offer("c", 10), Offered::Queued) << "the weight is free again";
}

TEST(BoundedQueue, AnArmedWakerHearsTheNextOfferOrTheClose) {
    BoundedQueue<std::string> q({4});
    int woken = 0;
    EXPECT_FALSE(q.arm([&] { ++woken; }));
    ASSERT_EQ(q.offer("a"), Offered::Queued);
    EXPECT_EQ(woken, 1);
    EXPECT_TRUE(q.arm([&] { ++woken; })) << "ready at once while something is queued";
    take_all(q);
    EXPECT_FALSE(q.arm([&] { ++woken; }));
    q.close();
    EXPECT_EQ(woken, 2);
    q.disarm();
    EXPECT_TRUE(q.arm([&] { ++woken; })) << "a closed queue is ready";
}

}  // namespace
