#include <halvex/compare_values.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace halvex;

// The value goes straight into the reading: no TagValue temporary, whose destruction g++ 12 at -O3
// takes for a free of memory it never allocated.
template <class T>
Reading reading(T value) {
    Reading r;
    r.value = std::move(value);
    r.read_at = 1000;
    return r;
}

TEST(CompareValues, DefaultToleranceAgreesAndDisagrees) {
    auto source = reading(10.0);
    auto close = reading(10.04);
    auto c = compare_values(std::nullopt, &source, &close, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::Agree{}});
    ASSERT_TRUE(c.delta);
    EXPECT_NEAR(*c.delta, 0.04, 1e-9);

    auto far = reading(10.06);
    c = compare_values(std::nullopt, &source, &far, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::Disagree{}});
    ASSERT_TRUE(c.delta);
    EXPECT_NEAR(*c.delta, 0.06, 1e-9);
}

TEST(CompareValues, ExactToleranceBoundaryAgrees) {
    auto source = reading(std::int64_t{100});
    auto published = reading(101.0);
    EXPECT_EQ(compare_values(1.0, &source, &published, {}).outcome, Outcome{outcome::Agree{}});
    EXPECT_EQ(compare_values(0.5, &source, &published, {}).outcome, Outcome{outcome::Disagree{}});
}

TEST(CompareValues, AnOlderSourceValueStillAgrees) {
    auto source = reading(20.0);
    auto published = reading(12.0);
    std::vector<SourceSample> history{{{}, 1, 11.0}, {{}, 2, 12.0}, {{}, 3, 15.0}};
    auto c = compare_values(std::nullopt, &source, &published, history);
    EXPECT_EQ(c.outcome, Outcome{outcome::Agree{}});
    ASSERT_TRUE(c.delta);
    EXPECT_DOUBLE_EQ(*c.delta, -8.0) << "delta is against the current source value";
}

TEST(CompareValues, NamesTheFirstMatchingDecoding) {
    auto source = reading(std::int64_t{17000});
    source.decodings = {{"ABCD float", 3.5}, {"CDAB float", 1234.6}};
    auto published = reading(1234.5);  // within 1e-4 × 1234.5 of the CDAB reading
    auto c = compare_values(std::nullopt, &source, &published, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::Disagree{"CDAB float"}});

    // The history's decodings are searched first.
    std::vector<SourceSample> history{{{{"BADC float", 1234.55}}, 1, 5.0}};
    c = compare_values(std::nullopt, &source, &published, history);
    EXPECT_EQ(c.outcome, Outcome{outcome::Disagree{"BADC float"}});
}

TEST(CompareValues, MissingAndUnusableReadings) {
    auto source = reading(1.0);
    auto published = reading(1.0);
    published.updated = 400;

    auto c = compare_values(std::nullopt, &source, nullptr, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::PublishedMissing{}});
    EXPECT_FALSE(c.age);

    auto stale = published;
    stale.stale = true;
    stale.detail = "no update for 30 s";
    c = compare_values(std::nullopt, &source, &stale, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::PublishedMissing{"no update for 30 s"}});
    EXPECT_EQ(c.age, 600);
    EXPECT_FALSE(c.delta);

    auto idle = published;
    idle.quality = Quality::Idle;
    c = compare_values(std::nullopt, &source, &idle, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::PublishedMissing{}});

    c = compare_values(std::nullopt, nullptr, &published, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::SourceMissing{}});
    EXPECT_EQ(c.age, 600) << "age is set whatever the outcome";

    auto source_idle = source;
    source_idle.quality = Quality::Idle;
    source_idle.detail = "plc-1 is not connected";
    c = compare_values(std::nullopt, &source_idle, &published, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::SourceMissing{"plc-1 is not connected"}});

    auto source_stale = source;
    source_stale.stale = true;
    source_stale.quality = Quality::Bad;
    source_stale.detail = "no poll for 30 s";
    c = compare_values(std::nullopt, &source_stale, &published, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::SourceMissing{"no poll for 30 s"}}) << "a stale source is no source";
}

TEST(CompareValues, NumbersOnly) {
    auto text = reading(std::string("running"));
    auto number = reading(1.0);
    auto c = compare_values(std::nullopt, &number, &text, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::NotNumbers{}});
    EXPECT_FALSE(c.delta);

    auto bytes = reading(std::vector<std::uint8_t>{1});
    EXPECT_EQ(compare_values(std::nullopt, &bytes, &number, {}).outcome, Outcome{outcome::NotNumbers{}});

    auto on = reading(true);
    EXPECT_EQ(compare_values(std::nullopt, &on, &number, {}).outcome, Outcome{outcome::Agree{}});
}

TEST(CompareValues, NumberOfEachKindOfValue) {
    EXPECT_EQ(number_of(true), 1.0);
    EXPECT_EQ(number_of(false), 0.0);
    EXPECT_EQ(number_of(std::int64_t{-5}), -5.0);
    EXPECT_EQ(number_of(2.5), 2.5);
    EXPECT_EQ(number_of(std::string("12")), std::nullopt) << "a text is not read as a number";
    EXPECT_EQ(number_of(std::vector<std::uint8_t>{1}), std::nullopt);
}

TEST(CompareValues, NanNeverAgrees) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto source = reading(nan);
    source.decodings = {{"any", nan}};
    auto published = reading(nan);
    auto c = compare_values(std::nullopt, &source, &published, {});
    EXPECT_EQ(c.outcome, Outcome{outcome::Disagree{}});
    ASSERT_TRUE(c.delta);
    EXPECT_TRUE(std::isnan(*c.delta));
}

}  // namespace
