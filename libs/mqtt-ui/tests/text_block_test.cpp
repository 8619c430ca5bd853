// The block of lower-cased texts the topic searches scan: which texts hold a needle, in any case,
// never across two texts, from a given text on; which texts an MQTT filter matches level by level.
#include <mqtt_ui/topics/text_block.hpp>

#include <mqtt_core/topic.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mqtt_ui::topics::TextBlock;
using Numbers = std::vector<std::uint32_t>;

TEST(TextBlock, TheTextsHoldingANeedleAsATable) {
    TextBlock block;
    for (const char* text : {"Plant/Line-1", "ab", "cd", "Größe", "lineline", ""}) block.add(text);
    ASSERT_EQ(block.size(), 6u);
    struct Case {
        std::string needle;
        std::uint32_t first;
        Numbers texts;
    };
    const std::vector<Case> cases{
        {"line", 0, {0, 4}},        // once per text, however often it holds the needle
        {"plant/line-1", 0, {0}},   // upper case in the text
        {"bc", 0, {}},              // not across the end of one text into the next
        {"größe", 0, {3}},          // lower-cased by the Unicode rules
        {"line", 1, {4}},           // from the second text on
        {"", 3, {3, 4, 5}},         // an empty needle is in every text
        {std::string("a\0b", 3), 0, {}},
        {"zz", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(block.holding(c.needle, c.first), c.texts) << c.needle;
        for (std::uint32_t i = c.first; i < block.size(); ++i)
            EXPECT_EQ(block.holds(i, c.needle), std::find(c.texts.begin(), c.texts.end(), i) != c.texts.end()) << c.needle << " in " << i;
    }
    block.clear();
    EXPECT_EQ(block.size(), 0u);
    EXPECT_TRUE(block.holding("").empty());
}

// The texts a filter matches: the same as matching every text, however the filter's plain levels
// narrow the scan ("#" after a level matches the level alone too); a block that keeps the texts'
// case tells case apart.
TEST(TextBlock, TheTextsAFilterMatchesAsATable) {
    TextBlock block;
    TextBlock kept(TextBlock::Case::Kept);
    for (const char* text : {"Site/Line-1/Temp", "site/line-2/temp", "site", "$SYS/temp", "a//b", "siteX/q/temp", "x/site/temp",
                             "q/temp", "lab/Größe/x", "/temp", "site/temp/more"}) {
        block.add(text);
        kept.add(text);
    }
    struct Case {
        std::string filter;
        Numbers texts;
    };
    const std::vector<Case> cases{
        {"site/+/temp", {0, 1}},
        {"site/#", {0, 1, 2, 10}},
        {"site/temp/#", {10}},
        {"+/temp", {7, 9}},
        {"+/+/temp", {0, 1, 5, 6}},
        {"#", {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {"$sys/#", {3}},
        {"$sys/+", {3}},
        {"a//b", {4}},
        {"a/+/b", {4}},
        {"lab/größe/+", {8}},
        {"+", {2}},
        {"+/+/+/+", {}},
        // Only wildcards: told by the count of levels, never a "$" text.
        {"+/+", {7, 9}},
        {"+/+/+", {0, 1, 4, 5, 6, 8, 10}},
        {"+/#", {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {"+/+/#", {0, 1, 4, 5, 6, 7, 8, 9, 10}},
        {"temp", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(block.matching(c.filter), c.texts) << c.filter;
        Numbers every;
        for (std::uint32_t i = 0; i < block.size(); ++i)
            if (mqtt_core::topic::filter_matches(c.filter, block.text(i))) every.push_back(i);
        EXPECT_EQ(block.matching(c.filter), every) << c.filter << ", against a match of every text";
    }
    const std::vector<Case> kept_cases{
        {"Site/+/Temp", {0}}, {"site/+/temp", {1}}, {"$SYS/temp", {3}}, {"$sys/#", {}}, {"lab/Größe/+", {8}}, {"lab/größe/+", {}},
    };
    for (const Case& c : kept_cases) EXPECT_EQ(kept.matching(c.filter), c.texts) << c.filter << ", case kept";
    EXPECT_EQ(kept.text(0), "Site/Line-1/Temp");
    EXPECT_EQ(kept.holding("Line"), Numbers{0});
}

}  // namespace
