// The topics page's name index gives the lists and chip counts of a walk over the whole table: for
// substring searches in every case, MQTT filters and the chips, while topics arrive after the
// block was written, once they are merged into it, and after the session changes.
#include <mqtt_ui/workspace/topics_index.hpp>

#include <fmt/format.h>

#include <mqtt_ui_testing/arrivals.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_ui::views::topics;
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

}  // namespace
