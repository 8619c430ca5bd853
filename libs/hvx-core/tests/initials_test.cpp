#include <hvx_core/initials.hpp>

#include <gtest/gtest.h>

namespace {

struct InitialsCase {
    const char* name;
    const char* text;
    const char* initials;
    std::vector<std::string> candidates;
};

const InitialsCase initials_cases[] = {
    {"two_words", "Boiler house", "BH", {"BH", "BO", "HO"}},
    {"one_word", "pump", "PU", {"PU"}},
    {"dash_separates", "Line-A edge gateway", "LA", {"LA", "LI"}},
    {"second_word_not_last", "ab cd ef", "AC", {"AC", "AB", "CD"}},
    {"one_character", "x", "X", {"X"}},
    {"digits_count", "3rd floor", "3F", {"3F", "3R", "FL"}},
    {"one_letter_words", "A b", "AB", {"AB"}},
    {"empty", "", "?", {"?"}},
    {"blanks", "   \t ", "?", {"?"}},
    {"punctuation_only", "--", "?", {"?"}},
    {"accented", "\xC3\xA9mile zola", "\xC3\x89Z", {"\xC3\x89Z", "\xC3\x89M", "ZO"}},
    // 'ß' upper-cases to "SS", so initials can grow and longer candidates are not offered.
    {"sharp_s_lengthens", "\xC3\x9F" "a", "SSA", {"SSA"}},
    {"sharp_s_candidates", "\xC3\x9F" "a b", "SSB", {"SSB"}},
    {"cjk_letters", "\xE6\xB1\xA0\xE8\xA2\x8B", "\xE6\xB1\xA0\xE8\xA2\x8B", {"\xE6\xB1\xA0\xE8\xA2\x8B"}},
    {"superscript_digit_is_numeric", "x\xC2\xB2 y", "XY", {"XY", "X\xC2\xB2"}},
    {"invalid_utf8_separates", "ab\xFF" "cd", "AC", {"AC", "AB", "CD"}},
};

class Initials : public testing::TestWithParam<InitialsCase> {};

TEST_P(Initials, FollowTheWordsOfTheName) {
    const auto& c = GetParam();
    EXPECT_EQ(hvx_core::initials::initials(c.text), c.initials);
    EXPECT_EQ(hvx_core::initials::candidates(c.text), c.candidates);
}

INSTANTIATE_TEST_SUITE_P(Table, Initials, testing::ValuesIn(initials_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
