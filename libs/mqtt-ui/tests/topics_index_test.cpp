// The topics page's name index gives the lists and chip counts of a walk over the whole table: for
// substring searches in every case, MQTT filters and the chips, while topics arrive after the
// block was written, once they are merged into it, and after the session changes.
#include <mqtt_ui/topics/index.hpp>

#include <fmt/format.h>

#include <algorithm>

#include <mqtt_ui_testing/arrivals.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_ui::topics;
using mqtt_ui_test::arrive;

std::vector<std::string> names(const std::vector<const mqtt_engine::TopicEntry*>& entries) {
    std::vector<std::string> out;
    for (const auto* e : entries) out.push_back(e->topic);
    return out;
}

// Every chip and search of the table, from the index and from a walk over the table.
void expect_same_as_a_walk(TopicIndex& index, const mqtt_engine::ConnState& s, std::string_view when) {
    const std::vector<std::string> searches{"", "TEMP", "temp", "größe", "GRÖSSE", "e/l", "site/+/temp", "#", "$SYS/#", "a/b/c", "zzz", "+/",
                                            // filters in and out of case, and on names that are not ASCII
                                            "Site/+/temp", "site/+/TEMP", "site/#", "+/+/temp", "+/+/+/temp", "$SYS/+/temp", "lab/+",
                                            "lab/GRÖSSE/#", "zz/GRÖSSE/+", "zz/grösse/+", "lab/ΟΔΟΣ/+", "lab/οδοσ/+", "spBv1.0/+/DDATA/#",
                                            "$share/g/site/#", "site/+/temp/#", "+/#", "site/line-1/+/+"};
    for (std::uint8_t kind = 0; kind < 5; ++kind)
        for (const std::string& search : searches)
            ASSERT_EQ(names(index.visible(KindFilter(kind), Search(search))), names(visible_topics(s.topics, KindFilter(kind), Search(search))))
                << when << ", chip " << int(kind) << ", search \"" << search << "\"";
    EXPECT_EQ(index.kind_counts(), kind_counts(s.topics)) << when;
}

TEST(TopicIndex, ListsAndCountsAsAWalkOverTheTableWhileTopicsArrive) {
    mqtt_engine::ConnState s;
    s.generation = 1;
    arrive(s, "site/line-1/temp", R"({"v": 1})");
    arrive(s, "site/Line-2/TEMP", "21.5", true);
    arrive(s, "spBv1.0/Plant/DDATA/edge/pump", "\x08\x01");
    arrive(s, "spBv1.0/Plant/STATE/host", "ONLINE");
    arrive(s, "$SYS/broker/temp", "3");
    arrive(s, "lab/Größe", R"([1])", true);
    arrive(s, "Site/line-3/temp", "4");
    arrive(s, "lab/ΟΔΟΣ/x", "5");
    TopicIndex index;
    index.follow(s);
    expect_same_as_a_walk(index, s, "at first");

    // New topics wait beside the block, in any order, and a known topic's new payload counts too.
    arrive(s, "a/b/c/temp");
    arrive(s, "zz/GRÖSSE/x", R"({"a": 2})");
    arrive(s, "site/line-1/temp", "not json any more");
    index.follow(s);
    EXPECT_EQ(index.merges(), 1u) << "not merged yet";
    expect_same_as_a_walk(index, s, "with topics beside the block");

    // Enough new topics to be merged into the block.
    for (int i = 0; i < 1'100; ++i) arrive(s, fmt::format("site/line-{}/temp", i % 37 * 100 + i));
    index.follow(s);
    EXPECT_EQ(index.merges(), 2u);
    EXPECT_EQ(index.rebuilds(), 1u);
    expect_same_as_a_walk(index, s, "after the merge");

    // A new session is read whole.
    mqtt_engine::ConnState again;
    again.generation = 2;
    arrive(again, "other/temp");
    index.follow(again);
    EXPECT_EQ(index.rebuilds(), 2u);
    expect_same_as_a_walk(index, again, "for a new session");
}

// The page's list for one chip and search is moved topic by topic while few topics change, and
// made whole after a burst of more changes than the session's list of changes keeps between two
// looks: the change that fell out of that list still shows, in the list and in the counts.
TEST(TopicIndex, TheKeptListFollowsEachChangeAndABurstPastTheListOfChangesLosesNone) {
    mqtt_engine::ConnState s;
    s.generation = 1;
    for (int i = 0; i < 200; ++i) arrive(s, fmt::format("site/t-{}", i), R"({"v": 1})", i % 5 == 0);
    arrive(s, "lab/t-0", R"({"v": 1})");
    const struct {
        KindFilter kind;
        const char* search;
    } lists[] = {{KindFilter::Json, "site"}, {KindFilter::Retained, "t-1"}, {KindFilter::All, "site/+"}};
    // An index keeps one list, as a page does.
    std::vector<TopicIndex> indexes(std::size(lists));
    std::vector<TopicIndex::List> kept(std::size(lists));
    const auto expect_as_a_walk = [&](std::string_view when) {
        for (std::size_t k = 0; k < std::size(lists); ++k) {
            indexes[k].follow(s);
            indexes[k].refresh(kept[k], lists[k].kind, Search(lists[k].search));
            EXPECT_EQ(names(kept[k]), names(visible_topics(s.topics, lists[k].kind, Search(lists[k].search))))
                << when << ", list " << k;
            EXPECT_EQ(indexes[k].kind_counts(), kind_counts(s.topics)) << when;
        }
    };
    const auto total = [&](std::uint64_t (TopicIndex::*figure)() const) {
        std::uint64_t sum = 0;
        for (const TopicIndex& index : indexes) sum += (index.*figure)();
        return sum;
    };
    expect_as_a_walk("at first");

    // A few changes: topics leave and join the JSON chip and the retained one, new ones come in.
    arrive(s, "site/t-1", "plain");
    arrive(s, "site/t-2", "plain");
    arrive(s, "site/t-2", R"({"back": true})");
    arrive(s, "site/t-10", "", true);  // an empty retained message clears the retained flag
    arrive(s, "site/t-11", R"({"v": 2})", true);
    arrive(s, "site/t-new", R"({"v": 3})");
    arrive(s, "lab/t-1", R"({"v": 3})", true);
    for (const auto& list : kept) ASSERT_FALSE(list.empty());
    expect_as_a_walk("after a few changes");
    EXPECT_EQ(total(&TopicIndex::full_lists), std::size(lists)) << "each list moved topic by topic";
    EXPECT_EQ(total(&TopicIndex::recounts), std::size(lists)) << "only the first reading counted every entry";

    // A burst: the first change falls out of the session's list before the index looks again.
    arrive(s, "site/t-3", "plain");
    for (std::size_t n = 0; n < mqtt_engine::ChangedTopics::kept; ++n) arrive(s, "site/t-4", R"({"v": 4})");
    expect_as_a_walk("after the burst");
    EXPECT_EQ(total(&TopicIndex::recounts), 2 * std::size(lists)) << "every entry looked at again";
    EXPECT_EQ(total(&TopicIndex::full_lists), 2 * std::size(lists)) << "each list made whole";
    EXPECT_EQ(std::count(kept[0].begin(), kept[0].end(), &s.topics.at("site/t-3")), 0) << "t-3 left the JSON chip";
}

}  // namespace
