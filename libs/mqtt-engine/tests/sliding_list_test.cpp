// The sliding list under a topic's arrivals and samples: values leave at the front in the order
// they came, however often the dropped part is given back, and a copy holds only the live values.
#include <mqtt_engine/sliding_list.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using mqtt_engine::SlidingList;

// Checks SlidingList<int> against plain vectors: values copies what lies between begin and end, so
// a dropped value still reachable by iteration would show up as an extra element. The list has to
// behave as if its dropped front had never been there.
std::vector<int> values(const SlidingList<int>& list) { return {list.begin(), list.end()}; }

TEST(SlidingList, KeepsTheLastValuesInOrderWhileTheFrontIsDroppedAndGivenBack) {
    SlidingList<int> list;
    std::vector<int> expected;
    for (int i = 0; i < 1'000; ++i) {
        list.push_back(i);
        expected.push_back(i);
        // The eighth value is dropped at once: after i = 7 the list holds 1 to 7, and seven values
        // from then on.
        if (list.size() > 7) {
            list.pop_front();
            expected.erase(expected.begin());
        }
        ASSERT_EQ(values(list), expected) << "after " << i;
        ASSERT_EQ(list.front(), expected.front());
        ASSERT_EQ(list.back(), expected.back());
        ASSERT_EQ(list[list.size() - 1], expected.back());
    }
    EXPECT_EQ(std::vector<int>(list.rbegin(), list.rend()), (std::vector<int>{999, 998, 997, 996, 995, 994, 993}));
}

TEST(SlidingList, ACopyAndAComparisonSeeOnlyTheLiveValues) {
    SlidingList<int> list{1, 2, 3, 4};
    list.pop_front();
    const SlidingList<int> copy = list;
    EXPECT_EQ(values(copy), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(copy, (SlidingList<int>{2, 3, 4}));
    EXPECT_FALSE(copy == (SlidingList<int>{1, 2, 3, 4}));
    // Three pops use up 2, 3 and 4; the push of 9 then shows that an emptied list can be filled
    // again.
    list.pop_front();
    list.pop_front();
    list.pop_front();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list, SlidingList<int>{});
    list.push_back(9);
    EXPECT_EQ(values(list), std::vector<int>{9});
}

TEST(SlidingList, ItsValuesCanBeSortedAndReassignedInPlace) {
    SlidingList<int> list{5, 3, 9, 1};
    // The dropped 5 must stay out of the sort, which sees only 3, 9, 1.
    list.pop_front();
    std::sort(list.begin(), list.end());
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 9}));
    const std::vector<int> fresh{7, 8};
    list.assign(fresh.begin(), fresh.end());
    EXPECT_EQ(values(list), fresh);
    list = {4};
    EXPECT_EQ(values(list), std::vector<int>{4});
}

}  // namespace
