// The chart history ring: oldest first across the wrap, bounded, and copies that keep the order.
#include <mb_engine/model.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <vector>

namespace {

using Ring = mb_engine::model::ValueRing<4>;
// Subtraction such as `r.end() - 1` below relies on this.
static_assert(std::random_access_iterator<Ring::iterator>);

std::vector<float> values_of(const Ring& r) { return {r.begin(), r.end()}; }

TEST(ValueRing, KeepsTheNewestOldestFirstAcrossTheWrap) {
    Ring r;
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.begin(), r.end());
    // Pushes up to two and a half turns, compared with a bounded deque after each.
    std::deque<float> expected;
    for (int i = 1; i <= 10; ++i) {
        r.push(float(i));
        // Dropping the oldest before adding makes the deque the model of a full ring: after push 5
        // both hold 2, 3, 4, 5.
        if (expected.size() == 4) expected.pop_front();
        expected.push_back(float(i));
        ASSERT_EQ(r, expected) << i;
        EXPECT_EQ(r.size(), expected.size());
        EXPECT_EQ(r.front(), expected.front());
        EXPECT_EQ(r.back(), expected.back());
        // Indexing is checked apart from the iterators that the comparison uses; index 0 must be
        // the oldest value wherever it is stored.
        for (std::size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k], expected[k]) << i << " at " << k;
    }
    EXPECT_EQ(std::accumulate(r.begin(), r.end(), 0.0f), 7.0f + 8.0f + 9.0f + 10.0f);
    EXPECT_EQ(*(r.end() - 1), 10.0f);
    // Ten pushes into four places end part-way through a turn, so clearing must also work from
    // there.
    r.clear();
    EXPECT_TRUE(r.empty());
    r.push(42.0f);
    EXPECT_EQ(values_of(r), (std::vector<float>{42.0f}));
}

TEST(ValueRing, CopiesAndMovesKeepTheOrder) {
    Ring wrapped;
    for (int i = 1; i <= 6; ++i) wrapped.push(float(i));  // the oldest now sits in the middle
    Ring copy = wrapped;
    EXPECT_EQ(copy, wrapped);
    // The copy is full, so this drops its 3; the source must still hold it.
    copy.push(7.0f);
    EXPECT_EQ(values_of(copy), (std::vector<float>{4, 5, 6, 7}));
    EXPECT_EQ(values_of(wrapped), (std::vector<float>{3, 4, 5, 6})) << "the copy has its own block";

    Ring assigned;
    // The target already holds a value, which the assignment must replace and not add to.
    assigned.push(9.0f);
    assigned = wrapped;
    EXPECT_EQ(assigned, wrapped);
    assigned = Ring{};
    EXPECT_TRUE(assigned.empty());

    Ring moved = std::move(copy);
    EXPECT_EQ(values_of(moved), (std::vector<float>{4, 5, 6, 7}));
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from ring is empty
    // The moved-from ring must also be usable again, not merely empty.
    copy.push(1.0f);
    EXPECT_EQ(values_of(copy), (std::vector<float>{1}));
    EXPECT_NE(moved, copy);
}

TEST(ValueRing, AChartHistoryKeepsMaxHistoryValuesOnlyWhenCharted) {
    mb_engine::model::ChartHistory charted{true, {}}, plain{false, {}};
    // Pushes 0 up to max_history + 4, five values more than fit, so 0 to 4 are dropped and the
    // oldest left is 5.
    for (int i = 0; i < int(mb_engine::model::max_history) + 5; ++i) {
        charted.push(float(i));
        plain.push(float(i));
    }
    EXPECT_EQ(charted.values.size(), mb_engine::model::max_history);
    EXPECT_EQ(charted.values.front(), 5.0f);
    EXPECT_EQ(charted.values.back(), float(mb_engine::model::max_history + 4));
    EXPECT_TRUE(plain.values.empty());
}

}  // namespace
