// The gateway comparison's verdicts, case by case: the tolerance and its edges, the source's recent
// values, the decoding that names a wrong word order and its allowance scaled by the published
// value, both ends missing, stale or of each quality, values that are not numbers, and the lag.
#include <halvex/compare_values.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace halvex;

enum class Kind : std::uint8_t { Float, Int, Bool, Text, Bytes };

// One end of a pair as a plug-in reads it.
struct End {
    double value = 0;
    Kind kind = Kind::Float;
    Quality quality = Quality::Good;
    bool stale = false;
    std::optional<std::string> note = std::nullopt;
    std::vector<Decoding> decodings = {};
    std::optional<std::int64_t> source_time = std::nullopt;
    std::int64_t time = 10'000;
};

End end(double value) { return End{value}; }
End with_quality(double value, Quality q, const char* note = nullptr) {
    End e{value};
    e.quality = q;
    if (note) e.note = note;
    return e;
}
End stale(double value, const char* note) {
    End e{value};
    e.stale = true;
    e.note = note;
    return e;
}
End of_kind(Kind kind, double value = 0) {
    End e{value};
    e.kind = kind;
    return e;
}
End decoded(double value, std::vector<Decoding> decodings) {
    End e{value};
    e.decodings = std::move(decodings);
    return e;
}
End lagging(double value, std::int64_t time, std::int64_t source_time) {
    End e{value};
    e.time = time;
    e.source_time = source_time;
    return e;
}

Reading reading_of(const End& e) {
    Reading r;
    switch (e.kind) {
        case Kind::Float: r.value = e.value; break;
        case Kind::Int: r.value = std::int64_t(e.value); break;
        case Kind::Bool: r.value = e.value != 0; break;
        case Kind::Text: r.value = std::string("running"); break;
        case Kind::Bytes: r.value = std::vector<std::uint8_t>{1, 2}; break;
    }
    r.quality = e.quality;
    r.stale = e.stale;
    r.detail = e.note;
    r.decodings = e.decodings;
    r.updated = e.source_time;
    r.read_at = e.time;
    return r;
}

struct VerdictCase {
    const char* name;
    std::optional<double> tolerance;
    std::optional<End> source;
    std::optional<End> published;
    std::vector<SourceSample> history;
    Outcome outcome;
    std::optional<double> difference;  // published minus the current source value
    std::optional<std::int64_t> lag = std::nullopt;
};

const double nan = std::numeric_limits<double>::quiet_NaN();
const Outcome match{outcome::Agree{}};
const Outcome mismatch{outcome::Disagree{}};
Outcome mismatch_as(const char* name) { return outcome::Disagree{name}; }
Outcome stale_with(std::optional<std::string> note) { return outcome::PublishedMissing{std::move(note)}; }
Outcome no_source(std::optional<std::string> note) { return outcome::SourceMissing{std::move(note)}; }
const Outcome not_numbers{outcome::NotNumbers{}};

const VerdictCase verdict_cases[] = {
    // Tolerance: 0.05 without one, else the pair's own, each with 1e-9 to spare.
    {"default_tolerance_edge_matches", std::nullopt, end(10.0), end(10.05), {}, match, 0.05},
    {"just_past_the_default_tolerance", std::nullopt, end(10.0), end(10.0500001), {}, mismatch, 0.0500001},
    {"tolerance_zero_matches_equal_values", 0.0, end(7.25), end(7.25), {}, match, 0.0},
    {"tolerance_zero_refuses_a_millionth", 0.0, end(7.25), end(7.250001), {}, mismatch, 0.000001},
    {"integer_source_at_the_tolerance_edge", 1.0, of_kind(Kind::Int, 100), end(101.0), {}, match, 1.0},
    {"integer_source_past_a_smaller_tolerance", 0.5, of_kind(Kind::Int, 100), end(101.0), {}, mismatch, 1.0},
    {"bool_source_counts_as_one", std::nullopt, of_kind(Kind::Bool, 1), end(1.0), {}, match, 0.0},
    // History: any value the source held lately matches; the difference is still to the current one.
    {"a_recent_source_value_matches", std::nullopt, end(12.0), end(10.0), {{{}, 8'000, 10.0}}, match, -2.0},
    {"no_recent_value_near_it", std::nullopt, end(12.0), end(10.0), {{{}, 8'000, 11.0}}, mismatch, -2.0},
    // The word order: a decoding within the larger of the allowance and 1e-4 of the published value.
    {"decoding_names_the_word_order", std::nullopt, decoded(21.5, {{"ABCD", 21.5}, {"CDAB", 1000.05}}), end(1000.05), {},
     mismatch_as("CDAB"), 978.55},
    {"decoding_allowance_scales_with_the_value", std::nullopt, decoded(21.5, {{"CDAB", 1000.14}}), end(1000.05), {},
     mismatch_as("CDAB"), 978.55},
    {"decoding_past_the_scaled_allowance", std::nullopt, decoded(21.5, {{"CDAB", 1000.16}}), end(1000.05), {}, mismatch,
     978.55},
    {"small_values_keep_the_plain_allowance", std::nullopt, decoded(1.0, {{"CDAB", 5.04}}), end(5.0), {},
     mismatch_as("CDAB"), 4.0},
    {"history_decodings_come_first", std::nullopt, decoded(21.5, {{"CDAB", 1000.05}}), end(1000.05),
     {{{{"BADC", 1000.1}}, 8'000, 3.0}}, mismatch_as("BADC"), 978.55},
    {"nan_never_matches", std::nullopt, decoded(nan, {{"any", nan}}), end(nan), {}, mismatch, nan},
    // A large value a little off: the source's own order is near it but names no cause.
    {"the_sources_own_order_names_nothing", std::nullopt, decoded(50'000.0, {{"ABCD", 50'000.0}, {"CDAB", 1.5}}),
     end(50'000.3), {}, mismatch, 0.3},
    {"a_samples_own_order_names_nothing", std::nullopt, decoded(60'000.0, {}), end(40'000.3),
     {{{{"ABCD", 40'000.0}}, 8'000, 40'000.0}}, mismatch, -19'999.7},
    // The published end is judged first: nothing, a stale value or quality 3.
    {"nothing_published", std::nullopt, end(1.0), std::nullopt, {}, stale_with(std::nullopt), std::nullopt},
    {"published_stale_keeps_its_note", std::nullopt, end(1.0), stale(1.0, "no update for 30 s"), {},
     stale_with("no update for 30 s"), std::nullopt},
    {"published_quality_3_without_note", std::nullopt, end(1.0), with_quality(1.0, Quality::Idle), {},
     stale_with(std::nullopt), std::nullopt},
    {"published_quality_3_before_a_missing_source", std::nullopt, std::nullopt,
     with_quality(1.0, Quality::Idle, "broker is not connected"), {}, stale_with("broker is not connected"),
     std::nullopt},
    // Then the source end: nothing, quality 3 or a stale value.
    {"no_source_reading", std::nullopt, std::nullopt, end(1.0), {}, no_source(std::nullopt), std::nullopt},
    {"source_quality_3_keeps_its_note", std::nullopt, with_quality(1.0, Quality::Idle, "plc-1 is not connected"),
     end(1.0), {}, no_source("plc-1 is not connected"), std::nullopt},
    {"stale_source_is_no_source", std::nullopt, stale(1.0, "not polled for 30 s"), end(1.0), {},
     no_source("not polled for 30 s"), std::nullopt},
    {"stale_source_with_a_matching_history", std::nullopt, stale(5.0, "not polled for 30 s"), end(5.0),
     {{{}, 8'000, 5.0}}, no_source("not polled for 30 s"), std::nullopt},
    // Every quality other than 3 is usable, on either end.
    {"source_quality_0", std::nullopt, with_quality(4.0, Quality::Good), end(4.0), {}, match, 0.0},
    {"source_quality_1", std::nullopt, with_quality(4.0, Quality::Uncertain), end(4.0), {}, match, 0.0},
    {"source_quality_2", std::nullopt, with_quality(4.0, Quality::Bad), end(4.0), {}, match, 0.0},
    {"published_quality_1", std::nullopt, end(4.0), with_quality(4.0, Quality::Uncertain), {}, match, 0.0},
    {"published_quality_2", std::nullopt, end(4.0), with_quality(4.0, Quality::Bad), {}, match, 0.0},
    // Values that are not numbers, once both ends are usable.
    {"published_text", std::nullopt, end(1.0), of_kind(Kind::Text), {}, not_numbers, std::nullopt},
    {"source_bytes", std::nullopt, of_kind(Kind::Bytes), end(1.0), {}, not_numbers, std::nullopt},
    {"published_text_without_a_source", std::nullopt, std::nullopt, of_kind(Kind::Text), {}, no_source(std::nullopt),
     std::nullopt},
    // The lag: the published time minus its source time, whatever the verdict, and never clamped.
    {"lag_of_a_match", std::nullopt, end(3.0), lagging(3.0, 10'000, 9'400), {}, match, 0.0, 600},
    {"lag_of_a_stale_end", std::nullopt, end(3.0), [] {
         End e = lagging(3.0, 10'000, 9'000);
         e.stale = true;
         return e;
     }(), {}, stale_with(std::nullopt), std::nullopt, 1'000},
    {"negative_lag", std::nullopt, end(3.0), lagging(3.0, 100, 400), {}, match, 0.0, -300},
};

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, FollowTheRulesInOrder) {
    const VerdictCase& c = GetParam();
    const std::optional<Reading> source = c.source ? std::optional(reading_of(*c.source)) : std::nullopt;
    const std::optional<Reading> published = c.published ? std::optional(reading_of(*c.published)) : std::nullopt;
    const Comparison got = compare_values(c.tolerance, source ? &*source : nullptr, published ? &*published : nullptr,
                                          c.history);
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_EQ(verdict_number(got.outcome), c.outcome.index());
    if (c.difference && std::isnan(*c.difference)) {
        ASSERT_TRUE(got.delta);
        EXPECT_TRUE(std::isnan(*got.delta));
    } else if (c.difference) {
        ASSERT_TRUE(got.delta);
        EXPECT_NEAR(*got.delta, *c.difference, 1e-9);
    } else {
        EXPECT_FALSE(got.delta);
    }
    EXPECT_EQ(got.age, c.lag);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Verdicts, testing::ValuesIn(verdict_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerdictNumbers, FollowTheVerdictOrder) {
    EXPECT_EQ(verdict_number(outcome::Agree{}), 0);
    EXPECT_EQ(verdict_number(outcome::Disagree{"CDAB"}), 1);
    EXPECT_EQ(verdict_number(outcome::PublishedMissing{}), 2);
    EXPECT_EQ(verdict_number(outcome::SourceMissing{}), 3);
    EXPECT_EQ(verdict_number(outcome::NotNumbers{}), 4);
}

}  // namespace
