// The gateway check's rounds in turns, through the registry with mock plug-ins on an injected
// clock: how many pairs a turn takes on, when a round is whole and what it hands on then, and what
// begins a round again.
#include <halvex_testing/mock_protocol.hpp>

#include "fusion/gateway_round.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvex;
using halvex_test::MockProtocol;
using halvex_test::summary;
using testing::_;
using testing::NiceMock;
namespace gateway = fusion::gateway;
using gateway::PairRound;

TEST(GatewayRound, AShareFollowsTheTimeSinceTheLastTurnWithinItsBounds) {
    const struct {
        std::size_t pairs;
        std::int64_t elapsed_ms;
        std::size_t share;
    } cases[] = {
        {4000, 12, 96},     // in proportion to the time: a round takes half a second
        {5000, 16, 157},    // a 60 Hz window at 5,000 pairs, at the most a turn takes on
        {4000, 0, 64},      // two frames at one time still move on
        {4000, -40, 64},    // nor does a clock that went back stop the round
        {4000, 100, 125},   // a slow window: one in 32 at most
        {4000, 60'000, 125},
        {40, 16, 64},       // a small project: its round is one turn
        {0, 16, 64},
        {64'000, 10, 1280},
        {64'000, 16, 2000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairRound::share(c.pairs, c.elapsed_ms), c.share) << c.pairs << " pairs, " << c.elapsed_ms << " ms";
}

// Pair i compares source "s{i}" on the Modbus connection "plc" with "p{i}" on the MQTT connection
// "broker"; every tag reads `value`, and the reads are counted.
struct Plant {
    explicit Plant(std::size_t n) {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Modbus, std::vector{summary("plc")});
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Mqtt, std::vector{summary("broker", ProtocolKind::Mqtt)});
        for (MockProtocol* plugin : {static_cast<MockProtocol*>(modbus.get()), static_cast<MockProtocol*>(mqtt.get())})
            ON_CALL(*plugin, read_tag(_)).WillByDefault([this](const project::ProjectTag&) {
                ++reads;
                Reading r;
                r.value = value;
                r.read_at = now;
                return hvx_core::Result<Reading>(r);
            });
        std::vector<PluginEntry> entries;
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));
        for (std::size_t i = 0; i < n; ++i) {
            tags.push_back({fmt::format("s{}", i), "source", "plc", "", project::ModbusAddress{1, std::uint16_t(i)}});
            tags.push_back({fmt::format("p{}", i), "copy", "broker", "", project::MqttAddress{fmt::format("p/{}", i), {}, {}}});
            pairs.push_back({fmt::format("pair{}", i), "Pair", fmt::format("s{}", i), fmt::format("p{}", i), "", std::nullopt});
        }
    }
    // One turn `step_ms` after the last; whether it made a round whole.
    bool turn(std::int64_t step_ms) {
        now += step_ms;
        reads = 0;
        return round.turn(gateway::RoundInputs{pairs, tags, tags_version, registry, history, now, now}, results);
    }

    Registry registry;
    std::vector<project::ProjectTag> tags;
    std::uint64_t tags_version = 1;
    std::vector<project::ProjectPair> pairs;
    gateway::SourceHistory history;
    PairRound round;
    std::vector<fusion::tags::PairCheck> results;
    std::int64_t now = 1'000'000;
    double value = 1;
    int reads = 0;
};

double source_value(const fusion::tags::PairCheck& check) {
    return std::get<double>(std::get<Reading>(check.source.reading).value);
}

TEST(GatewayRound, RunsInTurnsAndHandsOnOnlyWholeRounds) {
    Plant plant(640);  // ten turns of 64
    ASSERT_TRUE(plant.turn(0)) << "the first round is whole at once";
    ASSERT_EQ(plant.results.size(), 640u);
    EXPECT_EQ(plant.round.summaries().size(), 640u);
    EXPECT_EQ(plant.round.rows_of(0).size(), 640u);
    EXPECT_EQ(plant.round.rows_of(1).size(), 640u) << "a pair across two plug-ins goes to both";
    EXPECT_TRUE(plant.round.rows_of(2).empty());

    EXPECT_FALSE(plant.turn(100));
    EXPECT_EQ(plant.reads, 0) << "too soon for the next round";

    plant.value = 2;
    EXPECT_FALSE(plant.turn(150));
    EXPECT_EQ(plant.round.started(), plant.now) << "250 ms after the last began";
    for (int turn = 2; turn <= 9; ++turn) {
        EXPECT_EQ(plant.reads, 2 * 64) << "each pair's two ends read once, the source sample included";
        EXPECT_FALSE(plant.turn(16)) << turn;
    }
    for (const auto& check : plant.results) ASSERT_EQ(source_value(check), 1.0) << "the whole last round until this one is";
    EXPECT_TRUE(plant.turn(16)) << "the tenth turn";
    ASSERT_EQ(plant.results.size(), 640u);
    for (const auto& check : plant.results) ASSERT_EQ(source_value(check), 2.0) << check.id;
    EXPECT_EQ(plant.round.pair_of(639).id, "pair639");
    EXPECT_EQ(plant.history["s5"].size(), 2u) << "each source sampled in its turn";
    EXPECT_FALSE(plant.round.running());
}

TEST(GatewayRound, ChangedPairsOrTagsRunARoundWholeAndAClockGoneBackBeginsAgain) {
    Plant plant(640);
    ASSERT_TRUE(plant.turn(0));
    EXPECT_FALSE(plant.turn(250));
    EXPECT_FALSE(plant.turn(16));

    plant.pairs.pop_back();
    EXPECT_TRUE(plant.turn(16)) << "a round over the new pairs at once";
    EXPECT_EQ(plant.results.size(), 639u);
    EXPECT_EQ(plant.reads, 2 * 639);

    EXPECT_FALSE(plant.turn(250));
    plant.tags[1].connection = "nobody";  // p0's connection is no longer listed
    ++plant.tags_version;
    EXPECT_TRUE(plant.turn(16));
    ASSERT_EQ(plant.results.size(), 638u);
    EXPECT_EQ(plant.results[0].id, "pair1");
    EXPECT_EQ(plant.round.pair_of(0).id, "pair1");

    EXPECT_FALSE(plant.turn(250));
    EXPECT_FALSE(plant.turn(-60'000));
    EXPECT_EQ(plant.round.started(), plant.now) << "begun again at the earlier time";
}

}  // namespace
