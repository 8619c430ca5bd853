// The explorer tree's level texts: each distinct text tested once for a needle, and a needle that
// extends the last one tests only the texts that held it and those added since.
#include <mqtt_ui/explorer/levels.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mqtt_ui::proto;
using browse::LevelIndex;

std::vector<std::string> nodes_matching(mqtt_ui::explorer::LevelIndex& index, std::string_view needle) {
    std::vector<std::string> out;
    index.for_each_match(needle, [&](std::uint32_t node) { out.push_back(std::to_string(node)); });
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LevelIndex, EachDistinctTextIsTestedOnceAndALongerNeedleTestsOnlyTheLastHits) {
    mqtt_ui::explorer::LevelIndex index;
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

}  // namespace
