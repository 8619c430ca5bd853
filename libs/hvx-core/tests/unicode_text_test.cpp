#include <hvx_core/unicode_text.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using hvx_core::unicode::fold;
using hvx_core::unicode::folded_contains;
using hvx_core::unicode::lower;
using hvx_core::unicode::split_white_space;
using hvx_core::unicode::trim;
using hvx_core::unicode::upper;

TEST(UnicodeLower, FullCaseMappingWithoutLocaleRules) {
    EXPECT_EQ(lower("Boiler HOUSE 3"), "boiler house 3");
    EXPECT_EQ(lower("\xC3\x89MILE"), "\xC3\xA9mile");                // É
    EXPECT_EQ(lower("\xC4\xB0" "stanbul"), "i\xCC\x87stanbul");      // İ grows to i + combining dot
    EXPECT_EQ(lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");         // ΟΣ: final sigma
    EXPECT_EQ(lower(""), "");
    // Bytes that are not UTF-8 survive, the letters around them are still lowered.
    EXPECT_EQ(lower("A\xFF" "B"), "a\xFF" "b");
}

TEST(UnicodeLower, MapsFullUnicodeWithTheRootLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"Read Or WRITE", "read or write"},
        {"\xc3\x80" "B", "\xc3\xa0" "b"},         // ÀB -> àb
        {"\xc4\xb0", "i\xcc\x87"},                // İ grows into i and a combining dot
        {"I", "i"},                               // no Turkish dotless i
        {"\xce\xa3\xce\x9f\xce\xa6", "\xcf\x83\xce\xbf\xcf\x86"},  // ΣΟΦ: no final-sigma rule mid-word
        {"caf\xff", "caf\xff"},                   // not UTF-8: the byte is kept
        {"\xe2\x86\x92 OK", "\xe2\x86\x92 ok"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(lower(in), out) << in;
    const std::string long_text(5000, 'A');
    EXPECT_EQ(lower(long_text), std::string(5000, 'a'));
}

TEST(UnicodeUpper, MapsFullUnicodeWithTheRootLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"read or Write", "READ OR WRITE"},
        {"\xc3\xa0" "b", "\xc3\x80" "B"},  // àb -> ÀB
        {"i", "I"},                        // no Turkish dotted I
        {"stra\xc3\x9f" "e", "STRASSE"},
        {"", ""},
        {"caf\xff", "CAF\xff"},            // not UTF-8: the byte is kept
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(upper(in), out) << in;
    // U+0390 upper-cases to three characters, from two bytes to six: forty of them outgrow the
    // first guess at the length.
    std::string grows, grown;
    for (int i = 0; i < 40; ++i) {
        grows += "\xce\x90";
        grown += "\xce\x99\xcc\x88\xcc\x81";
    }
    EXPECT_EQ(upper(grows), grown);
}

TEST(UnicodeCase, FoldMakesCaseVariantsEqual) {
    const std::pair<std::string, std::string> cases[] = {
        {"Pump", "pump"},
        {"STRASSE", "strasse"},
        {"Stra\xc3\x9f" "e", "strasse"},            // ß folds to ss
        {"\xce\xa3\xcf\x83\xcf\x82", "\xcf\x83\xcf\x83\xcf\x83"},  // Σσς: one sigma
        {"\xc3\x84RGER", "\xc3\xa4rger"},          // Ärger
        {"", ""},
        {"caf\xff", "caf\xff"},                     // not UTF-8: the byte is kept
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(fold(in), out) << in;
}

TEST(UnicodeCase, FoldedContainsComparesTheFoldedTextWithAFoldedQuery) {
    struct Case {
        const char* text;
        const char* query;
        bool found;
    };
    const Case cases[] = {
        {"Pump STATION 4", "station 4", true},
        {"Pump", "pumps", false},
        {"PUMP", "PUMP", false},                                 // the query comes folded
        {"STRASSE 4", "strasse", true},
        {"Stra\xc3\x9f" "e 4", "strasse", true},                // Straße
        {"\xc3\x9c" "BERLAUF", "\xc3\xbc" "berlauf", true},   // ÜBERLAUF / überlauf
        {"Uberlauf", "\xc3\xbc" "berlauf", false},
        {"Pump", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(folded_contains(c.text, c.query), c.found) << c.text << " / " << c.query;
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
