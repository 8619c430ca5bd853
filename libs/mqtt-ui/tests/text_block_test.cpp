// The block of lower-cased texts the topic searches scan: which texts hold a needle, in any case,
// never across two texts, from a given text on.
#include <mqtt_ui/text_block.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mqtt_ui::proto::TextBlock;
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

}  // namespace
