// The explorer tree at scale: a whole store read over several frames (a batch of topics each, the
// topics announced meanwhile taken in), and a filter that tests each distinct level text once and
// narrows as the user types on, listing the same rows as a tree given the needle at once.
#include <mqtt_ui/explorer_levels.hpp>
#include <mqtt_ui/explorer_tree.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace mqtt_ui::proto;
using browse::LevelIndex;
using browse::TopicTree;

std::vector<std::string> row_texts(TopicTree& t, const browse::BrowseState& state, std::string_view needle = {}) {
    std::vector<std::string> out;
    for (const auto& r : t.rows(state, "c", needle)) {
        const char* shape = !t.has_children(r.node) ? "leaf" : r.open ? "open" : "closed";
        out.push_back(fmt::format("{} {} {} {}", t.path(r.node), r.depth, shape, t.node(r.node).count));
    }
    return out;
}

void arrive(mqtt_engine::ConnState& s, const std::string& topic) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload = {'1'};
    if (mqtt_engine::record_arrival(s.topics, s.untracked_messages, 1'000'000, 1, mqtt_engine::Arrival{topic, &p, {}, 1'000, 0, false}))
        s.new_topics.note(topic);
}

std::vector<std::string> nodes_matching(LevelIndex& index, std::string_view needle) {
    std::vector<std::string> out;
    index.for_each_match(needle, [&](std::uint32_t node) { out.push_back(std::to_string(node)); });
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LevelIndex, EachDistinctTextIsTestedOnceAndALongerNeedleTestsOnlyTheLastHits) {
    LevelIndex index;
    const std::vector<std::string> texts{"tag-1", "tag-12", "cell-1", "Tag-2", "line"};
    // Nodes 0 to 9: every text carried by two nodes.
    for (std::uint32_t node = 0; node < 10; ++node) index.add(texts[node % texts.size()], node);
    EXPECT_EQ(index.text_count(), 5u);

    EXPECT_EQ(nodes_matching(index, "tag"), (std::vector<std::string>{"0", "1", "3", "5", "6", "8"}));
    EXPECT_EQ(index.last_tested(), 5u);
    EXPECT_EQ(nodes_matching(index, "tag-1"), (std::vector<std::string>{"0", "1", "5", "6"}));
    EXPECT_EQ(index.last_tested(), 3u) << "only the three texts that held \"tag\"";

    // A text added since the last needle is tested as well.
    const std::string later = "xtag-19";
    index.add(later, 10);
    EXPECT_EQ(nodes_matching(index, "tag-19"), (std::vector<std::string>{"10"}));
    EXPECT_EQ(index.last_tested(), 3u) << "the two hits of \"tag-1\" and the new text";

    // A needle that does not extend the last one tests every text again.
    EXPECT_EQ(nodes_matching(index, "line"), (std::vector<std::string>{"4", "9"}));
    EXPECT_EQ(index.last_tested(), 6u);
}

TEST(TopicTree, AWholeStoreIsReadABatchAFrameWithTheTopicsAnnouncedMeanwhile) {
    mqtt_engine::ConnState s;
    s.generation = 1;
    for (int i = 0; i < 20; ++i) arrive(s, fmt::format("plant/line-{}/t", i % 4 * 10 + i / 4));
    TopicTree t(6);
    const browse::BrowseState state;
    t.follow(s);
    EXPECT_TRUE(t.filling());
    EXPECT_EQ(t.topic_count(), 6u) << "one batch in the first frame";
    EXPECT_FALSE(t.rows(state, "c", "").empty()) << "what is read so far is drawn";

    // Topics arriving while the store is read: before the walk's position and after it.
    arrive(s, "a/early");
    arrive(s, "zz/late");
    int frames = 1;
    while (t.filling()) {
        t.follow(s);
        ++frames;
        ASSERT_LT(frames, 10);
    }
    EXPECT_EQ(frames, 4) << "22 topics, 6 a frame";
    EXPECT_EQ(t.rebuilds(), 1u);
    EXPECT_EQ(t.topic_count(), s.topics.size());

    TopicTree whole;
    for (const auto& [topic, entry] : s.topics) whole.insert(topic);
    EXPECT_EQ(row_texts(t, state), row_texts(whole, state));
    EXPECT_EQ(row_texts(t, state, "line-1"), row_texts(whole, state, "line-1"));
}

TEST(TopicTree, TypingOnNarrowsToTheRowsOfTheWholeNeedle) {
    std::mt19937 random(20261228);
    const std::vector<std::string> levels{"temp", "Temp-1", "tem", "a", "$SYS", "te", "room-temp", "x"};
    std::vector<std::string> topics;
    TopicTree typed;
    browse::BrowseState state;
    state.toggle("c:a", true);  // a choice the filter overrides
    const std::string needle = "temp-1";
    for (std::size_t typed_chars = 1; typed_chars <= needle.size(); ++typed_chars) {
        // New topics between the keystrokes, some of them matches.
        for (int i = 0; i < 8; ++i) {
            std::string topic;
            const int depth = 1 + int(random() % 4);
            for (int d = 0; d < depth; ++d) topic += (d ? "/" : "") + levels[random() % levels.size()];
            topics.push_back(topic);
            typed.insert(topic);
        }
        const std::string_view part = std::string_view(needle).substr(0, typed_chars);
        TopicTree fresh;
        for (const auto& topic : topics) fresh.insert(topic);
        ASSERT_EQ(row_texts(typed, state, part), row_texts(fresh, state, part)) << "after \"" << part << "\"";
    }
    EXPECT_EQ(row_texts(typed, state), [&] {
        TopicTree fresh;
        for (const auto& topic : topics) fresh.insert(topic);
        return row_texts(fresh, state);
    }()) << "the filter cleared";
}

}  // namespace
