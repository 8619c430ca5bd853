/*
 * Checks a holder that makes its part on the first get and gives it up when asked while the part
 * is empty. find never makes one and returns null while nothing is held, so it shows from outside
 * whether a part exists.
 */
#include <mqtt_engine/sim/on_demand.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using mqtt_engine::sim::OnDemand;

struct Part {
    std::vector<int> items;
    bool empty() const { return items.empty(); }
};

TEST(OnDemand, HoldsNothingUntilFirstUse) {
    OnDemand<Part> part;
    EXPECT_EQ(part.find(), nullptr);
    part.release_if_empty();
    EXPECT_EQ(part.find(), nullptr);
    part.get().items.push_back(1);
    ASSERT_NE(part.find(), nullptr);
    EXPECT_EQ(part.find()->items, std::vector<int>{1});
}

TEST(OnDemand, KeepsThePartWhileItHoldsSomething) {
    OnDemand<Part> part;
    // The address is kept to prove that the very same object survives, not an equal copy.
    Part* made = &part.get();
    made->items = {1, 2};
    part.release_if_empty();
    EXPECT_EQ(part.find(), made);
    EXPECT_EQ(&part.get(), made) << "a second use reaches the same part";
}

TEST(OnDemand, GivesThePartBackOnceEmpty) {
    OnDemand<Part> part;
    part.get().items = {1};
    part.find()->items.clear();
    part.release_if_empty();
    EXPECT_EQ(part.find(), nullptr);
    EXPECT_TRUE(part.get().items.empty()) << "made anew, without what the old part held";
}

}  // namespace
