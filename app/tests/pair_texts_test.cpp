// The words on the gateway check's results: verdict sentences, the callout over the pairs table, the
// pair the inspector shows, decoding values, the word-order hint and times of day.
#include "fusion/gateway.hpp"
#include "fusion/pair_texts.hpp"
#include "fusion/tags.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::fusion::gateway;
namespace outcome = halvex::outcome;

fusion::tags::PairCheck row(std::string id, halvex::Outcome verdict) {
    fusion::tags::PairCheck r;
    r.id = std::move(id);
    r.outcome = std::move(verdict);
    return r;
}

TEST(VerdictText, SaysWhatEachVerdictMeans) {
    const struct {
        halvex::Outcome verdict;
        std::optional<std::string> text;
    } cases[] = {
        {outcome::Agree{}, std::nullopt},
        {outcome::NotNumbers{}, std::nullopt},
        {outcome::Disagree{}, "The two ends disagree"},
        {outcome::Disagree{"CDAB"}, "The published value is the source decoded as CDAB: the gateway's word order is wrong"},
        {outcome::PublishedMissing{}, "Nothing published lately"},
        {outcome::PublishedMissing{"Plant broker is not connected"}, "Plant broker is not connected"},
        {outcome::SourceMissing{}, std::nullopt},
        {outcome::SourceMissing{"Line A is not connected"}, "Line A is not connected"},
    };
    for (const auto& c : cases) EXPECT_EQ(verdict_text(c.verdict), c.text) << c.verdict.index();
}

TEST(PairsCallout, CountsDisagreeingAndStalePairsAndNamesTheFirstOfEach) {
    const std::vector<fusion::tags::PairCheck> one_disagrees_two_stale{
        row("a", outcome::PublishedMissing{"Plant broker is not connected"}), row("b", outcome::Disagree{"CDAB"}),
        row("c", outcome::PublishedMissing{})};
    const auto red = pairs_callout(one_disagrees_two_stale);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->kind, fusion::CalloutKind::Error);
    EXPECT_EQ(red->title, "1 of 3 pairs disagree.");
    EXPECT_EQ(red->body,
              "The published value is the source decoded as CDAB: the gateway's word order is wrong. 2 published tags "
              "have not been updated: Plant broker is not connected.");

    const std::vector<fusion::tags::PairCheck> one_stale{row("a", outcome::Agree{}), row("b", outcome::PublishedMissing{}),
                                                row("c", outcome::SourceMissing{})};
    const auto amber = pairs_callout(one_stale);
    ASSERT_TRUE(amber);
    EXPECT_EQ(amber->kind, fusion::CalloutKind::Warning);
    EXPECT_EQ(amber->title, "1 of 3 pairs are stale.");
    EXPECT_EQ(amber->body, "1 published tag has not been updated: Nothing published lately.");

    const auto only_disagree = pairs_callout(std::vector{row("a", outcome::Disagree{}), row("b", outcome::Agree{})});
    ASSERT_TRUE(only_disagree);
    EXPECT_EQ(only_disagree->title, "1 of 2 pairs disagree.");
    EXPECT_EQ(only_disagree->body, "The two ends disagree.");

    EXPECT_FALSE(pairs_callout(std::vector{row("a", outcome::Agree{}), row("b", outcome::SourceMissing{"x"})}));
}

TEST(InspectedPair, IsTheSelectedPairElseTheFirstDisagreeingElseTheFirst) {
    const std::vector<fusion::tags::PairCheck> rows{row("a", outcome::Agree{}), row("b", outcome::PublishedMissing{}),
                                           row("c", outcome::Disagree{}), row("d", outcome::Disagree{})};
    EXPECT_EQ(inspected_pair(rows, "b"), 1u);
    EXPECT_EQ(inspected_pair(rows, std::nullopt), 2u);
    EXPECT_EQ(inspected_pair(rows, "gone"), 2u) << "a selection whose row disappeared";
    const std::vector<fusion::tags::PairCheck> calm{row("a", outcome::Agree{}), row("b", outcome::PublishedMissing{})};
    EXPECT_EQ(inspected_pair(calm, std::nullopt), 0u);
    EXPECT_FALSE(inspected_pair({}, "a"));
}

TEST(DecodingValueText, OneDecimalInTheMiddleExponentsAtTheEnds) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {21.5, "21.5"},           {22, "22.0"},
        {1234.56, "1,234.6"},     {1234, "1,234.0"},
        {12345678.9, "1.2346e7"}, {0.00012, "1.2000e-4"},
        {9'999'999.96, "10,000,000.0"}, {10'000'000, "1.0000e7"},
        {-0.0005, "-5.0000e-4"},  {0, "0.0"},
        {-2.25, "-2.3"},          {0.001, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(decoding_value_text(c.value), c.text) << c.value;
}

TEST(WordOrderHint, NamesTheDecodingThatGivesTheSourcesOwnValue) {
    Reading source;
    source.value = 21.5;
    const std::vector<Decoding> decodings{{"ABCD", 21.5}, {"CDAB", 0.0}, {"BADC", 3.1e-41}, {"DCBA", -7.2}};
    EXPECT_EQ(word_order_hint("CDAB", TagReading{source}, decodings),
              "Fix it in the gateway's tag configuration (word order CDAB → ABCD), not here: the device answers "
              "correctly.");
    const std::string one_name =
        "Fix it in the gateway's tag configuration (word order CDAB), not here: the device answers correctly.";
    EXPECT_EQ(word_order_hint("CDAB", TagReading{tag_state::Offline{"Line A is not connected"}}, decodings), one_name);
    EXPECT_EQ(word_order_hint("CDAB", std::nullopt, decodings), one_name);
    Reading text;
    text.value = std::string("21.5");
    EXPECT_EQ(word_order_hint("CDAB", TagReading{text}, decodings), one_name);

    Reading zero;
    zero.value = std::int64_t(0);
    EXPECT_EQ(word_order_hint("CDAB", TagReading{zero}, std::vector<Decoding>{{"BADC", 0.0000009}}),
              "Fix it in the gateway's tag configuration (word order CDAB → BADC), not here: the device answers "
              "correctly.")
        << "within a millionth of 1";
    EXPECT_EQ(word_order_hint("CDAB", TagReading{zero}, std::vector<Decoding>{{"BADC", 0.0000011}}), one_name);
}

TEST(TimeOfDayText, IsTheUtcClockWithMilliseconds) {
    EXPECT_EQ(fusion::tags::time_of_day_text(5), "00:00:00.005");
    EXPECT_EQ(fusion::tags::time_of_day_text(-1), "23:59:59.999") << "before 1970";
    EXPECT_EQ(fusion::tags::time_of_day_text(1'700'000'000'000 + 0), "22:13:20.000");
    EXPECT_EQ(fusion::tags::time_of_day_text(9 * 3'600'000 + 5 * 60'000 + 3'250), "09:05:03.250");
}

}  // namespace
