// The chart's one-per-second sampling of a value history and the decimals its axis needs.
#include <mqtt_ui/topics/value_chart.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace topics = mqtt_ui::topics;
// A fixed time for the chart's right edge. The chart has 120 samples a second apart, and sample i
// stands for chart_now - (119 - i) seconds.
constexpr std::int64_t chart_now = 1'700'000'000'000;

TEST(ValueChart, ValueBeforeTheWindowFillsEverySample) {
    const std::vector<topics::ValuePoint> history{{chart_now - 200'000, 5.0}};
    for (const float v : topics::chart_samples(history, chart_now)) EXPECT_EQ(v, 5.0f);
}

TEST(ValueChart, LeadingSamplesRepeatTheFirstValueAndTheLastIsNow) {
    // Sample 109 falls exactly on the first pair, 10 s before now. The pair one millisecond later
    // is too late for it and first shows in sample 110.
    const std::vector<topics::ValuePoint> history{{chart_now - 10'000, 1.0}, {chart_now - 10'000 + 1, 1.5}, {chart_now, 2.0}};
    const auto samples = topics::chart_samples(history, chart_now);
    for (std::size_t i = 0; i < 109; ++i) EXPECT_EQ(samples[i], 1.0f) << i;
    for (std::size_t i = 110; i < 119; ++i) EXPECT_EQ(samples[i], 1.5f) << i;
    EXPECT_EQ(samples[109], 1.0f);
    EXPECT_EQ(samples[119], 2.0f);
}

TEST(ValueChart, PairStampedAtTheWindowStartSetsTheFirstSample) {
    // The first pair lies exactly on sample 0, 119 s back. Sample 1 is 118 s back, so the pair at
    // 118.5 s already counts for it.
    const std::vector<topics::ValuePoint> history{{chart_now - 119'000, 3.0}, {chart_now - 118'500, 4.0}};
    const auto samples = topics::chart_samples(history, chart_now);
    EXPECT_EQ(samples[0], 3.0f);
    EXPECT_EQ(samples[1], 4.0f);
    EXPECT_EQ(samples[119], 4.0f);
}

TEST(ValueChart, EmptyHistoryIsAllNaNAndNeedsADecimal) {
    const auto samples = topics::chart_samples({}, chart_now);
    for (const float v : samples) EXPECT_TRUE(std::isnan(v));
    // With no number to judge by, the axis keeps one decimal.
    EXPECT_EQ(topics::chart_decimals(samples), 1);
}

TEST(ValueChart, OneFractionalSampleSwitchesToOneDecimal) {
    std::vector<topics::ValuePoint> history{{chart_now - 3'000, 3.0}, {chart_now - 2'000, 4.0}, {chart_now - 1'000, 5.0}};
    EXPECT_EQ(topics::chart_decimals(topics::chart_samples(history, chart_now)), 0);
    history.emplace_back(chart_now, 4.5);
    EXPECT_EQ(topics::chart_decimals(topics::chart_samples(history, chart_now)), 1);
    // Overwriting the one fractional value brings the axis back to whole numbers; a negative whole
    // value needs no decimal either.
    history.back().second = -7.0;
    EXPECT_EQ(topics::chart_decimals(topics::chart_samples(history, chart_now)), 0);
}

TEST(ValueChart, ChipRowFitsWhatItCanAndKeepsTheChosenMetricShown) {
    const std::vector<std::string> five{"m1", "m2", "m3", "m4", "m5"};
    const std::vector<float> widths{40, 40, 40, 40};  // four chips: 160 + 2 * 3 + 4 = 170 px
    struct Case {
        std::vector<std::string> metrics;
        std::string_view chosen;
        float available;
        topics::ChipRow expected;
    };
    // A chosen metric beyond the chips that fit takes the last place, so m5 displaces m4. The
    // second expected value is the index in the metric list, not in the row, and an unknown name
    // falls back to 0.
    const Case cases[] = {
        {five, "m5", 170, {{0, 1, 2, 4}, 4}},
        {five, "m2", 169, {{0, 1, 2}, 1}},   // one px short of four: three
        {five, "gone", 170, {{0, 1, 2, 3}, 0}},
        {five, "m4", 10, {{3}, 3}},          // not even two fit: one chip, wider than the room
        {{"only"}, "only", 0, {{0}, 0}},
    };
    for (const auto& c : cases) {
        // At most four widths are passed even for five metrics, and never more than there are
        // metrics.
        const auto w = std::span(widths).first(std::min(widths.size(), c.metrics.size()));
        EXPECT_EQ(topics::metric_chip_row(c.metrics, c.chosen, w, c.available), c.expected) << c.chosen << " " << c.available;
    }
}

}  // namespace
