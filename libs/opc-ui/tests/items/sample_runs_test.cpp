// The runs of samples that an item's rows and charts share: moving a run on writes after it in
// its store only while nothing was written there, so every run ever handed out keeps its samples.
#include <opc_ui/items/history.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace {

using opc_ui::items::History;
using opc_ui::items::HistorySample;

std::vector<HistorySample> samples_of(const History& run) { return {run.begin(), run.end()}; }

std::vector<HistorySample> counting(std::int64_t from, std::int64_t to) {
    std::vector<HistorySample> out;
    for (std::int64_t t = from; t < to; ++t) out.push_back({t, double(t) / 2});
    return out;
}

TEST(SampleRuns, TwoRunsMovedOnFromOneKeepTheirOwnSamples) {
    const History first(counting(0, 3));
    const History second = first.advanced(1, counting(3, 5));
    const History other = first.advanced(0, counting(100, 102));
    EXPECT_EQ(samples_of(first), counting(0, 3));
    EXPECT_EQ(samples_of(second), counting(1, 5));
    std::vector<HistorySample> expected = counting(0, 3);
    for (const HistorySample& s : counting(100, 102)) expected.push_back(s);
    EXPECT_EQ(samples_of(other), expected) << "written apart from the samples after `first` that `second` holds";
    EXPECT_EQ(first.dropped_before(second), 1u) << "moved on in its store";
    EXPECT_EQ(first.dropped_before(other), std::nullopt) << "in a store of its own";
    EXPECT_EQ(second.dropped_before(first), std::nullopt) << "an earlier run is not a later one";
}

TEST(SampleRuns, MovingOnWithoutChangeOrPastTheEnd) {
    const History run(counting(0, 4));
    EXPECT_EQ(run.advanced(0, std::vector<HistorySample>{}), run) << "the same run";
    EXPECT_TRUE(run.advanced(9, std::vector<HistorySample>{}).empty()) << "all dropped";
    const History restarted = run.advanced(9, counting(50, 51));
    EXPECT_EQ(samples_of(restarted), counting(50, 51));
    EXPECT_EQ(run.dropped_before(restarted), std::nullopt) << "keeps none of the run's samples";
    EXPECT_EQ(History().advanced(0, std::vector<HistorySample>{}), History());
}

// A history at its length, moved on one sample at a time through many stores: every run holds
// what a plain list holds, and all the runs handed out on the way still hold theirs.
TEST(SampleRuns, AHistoryAtItsLengthThroughManyStores) {
    constexpr std::int64_t length = 100;
    std::deque<HistorySample> plain;
    History run;
    std::vector<std::pair<History, std::vector<HistorySample>>> handed_out;
    std::size_t moved_in_place = 0;
    for (std::int64_t t = 0; t < 1000; ++t) {
        const bool full = plain.size() == length;
        if (full) plain.pop_front();
        plain.push_back({t, double(t) / 2});
        const History next = run.advanced(full ? 1 : 0, counting(t, t + 1));
        if (run.dropped_before(next)) ++moved_in_place;
        run = next;
        ASSERT_EQ(samples_of(run), std::vector<HistorySample>(plain.begin(), plain.end())) << t;
        if (t % 97 == 0) handed_out.emplace_back(run, samples_of(run));
    }
    EXPECT_GT(moved_in_place, 900u) << "a new store only now and then";
    for (const auto& [kept, held] : handed_out) EXPECT_EQ(samples_of(kept), held);
}

}  // namespace
