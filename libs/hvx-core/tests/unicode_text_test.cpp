#include <hvx_core/unicode_text.hpp>

#include <gtest/gtest.h>

namespace {

using hvx_core::unicode::lower;
using hvx_core::unicode::split_white_space;
using hvx_core::unicode::trim;

TEST(UnicodeLower, FullCaseMappingWithoutLocaleRules) {
    EXPECT_EQ(lower("Boiler HOUSE 3"), "boiler house 3");
    EXPECT_EQ(lower("\xC3\x89MILE"), "\xC3\xA9mile");                // É
    EXPECT_EQ(lower("\xC4\xB0" "stanbul"), "i\xCC\x87stanbul");      // İ grows to i + combining dot
    EXPECT_EQ(lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");         // ΟΣ: final sigma
    EXPECT_EQ(lower(""), "");
    // Bytes that are not UTF-8 survive, the letters around them are still lowered.
    EXPECT_EQ(lower("A\xFF" "B"), "a\xFF" "b");
}

TEST(UnicodeWhiteSpace, TrimAndSplitUseTheWhiteSpaceProperty) {
    EXPECT_EQ(trim("  pump \t"), "pump");
    EXPECT_EQ(trim("\xC2\xA0pump\xE2\x80\x83"), "pump");  // no-break space, em space
    EXPECT_EQ(trim(" \n "), "");
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim("\xFF "), "\xFF");
    EXPECT_EQ(split_white_space("  holding   reg\xC2\xA0" "40001 "),
              (std::vector<std::string_view>{"holding", "reg", "40001"}));
    EXPECT_TRUE(split_white_space(" \t ").empty());
    EXPECT_TRUE(split_white_space("").empty());
    EXPECT_EQ(split_white_space("one"), (std::vector<std::string_view>{"one"}));
}

}  // namespace
