// The chart's one-per-second sampling of a value history and the decimals its axis needs.
#include <mqtt_ui/workspace/value_chart.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace topics = mqtt_ui::views::topics;
constexpr std::int64_t now = 1'700'000'000'000;

TEST(ValueChart, ValueBeforeTheWindowFillsEverySample) {
    const std::vector<topics::ValuePoint> history{{now - 200'000, 5.0}};
    for (const float v : topics::chart_samples(history, now)) EXPECT_EQ(v, 5.0f);
}

TEST(ValueChart, LeadingSamplesRepeatTheFirstValueAndTheLastIsNow) {
    const std::vector<topics::ValuePoint> history{{now - 10'000, 1.0}, {now - 10'000 + 1, 1.5}, {now, 2.0}};
    const auto samples = topics::chart_samples(history, now);
    for (std::size_t i = 0; i < 109; ++i) EXPECT_EQ(samples[i], 1.0f) << i;
    for (std::size_t i = 110; i < 119; ++i) EXPECT_EQ(samples[i], 1.5f) << i;
    EXPECT_EQ(samples[109], 1.0f);
    EXPECT_EQ(samples[119], 2.0f);
}

TEST(ValueChart, PairStampedAtTheWindowStartSetsTheFirstSample) {
    const std::vector<topics::ValuePoint> history{{now - 119'000, 3.0}, {now - 118'500, 4.0}};
    const auto samples = topics::chart_samples(history, now);
    EXPECT_EQ(samples[0], 3.0f);
    EXPECT_EQ(samples[1], 4.0f);
    EXPECT_EQ(samples[119], 4.0f);
}

TEST(ValueChart, EmptyHistoryIsAllNaNAndNeedsADecimal) {
    const auto samples = topics::chart_samples({}, now);
    for (const float v : samples) EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(topics::chart_decimals(samples), 1);
}

TEST(ValueChart, OneFractionalSampleSwitchesToOneDecimal) {
    std::vector<topics::ValuePoint> history{{now - 3'000, 3.0}, {now - 2'000, 4.0}, {now - 1'000, 5.0}};
    EXPECT_EQ(topics::chart_decimals(topics::chart_samples(history, now)), 0);
    history.emplace_back(now, 4.5);
    EXPECT_EQ(topics::chart_decimals(topics::chart_samples(history, now)), 1);
    history.back().second = -7.0;
    EXPECT_EQ(topics::chart_decimals(topics::chart_samples(history, now)), 0);
}

}  // namespace
