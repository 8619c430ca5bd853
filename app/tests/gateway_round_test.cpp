// The gateway check's rounds in turns, through the registry with mock plug-ins on an injected
// clock: how many pairs a turn takes on, when a round is whole and what it hands on then, and what
// begins a round again.
#include <halvex_testing/mock_protocol.hpp>

#include "fusion/gateway_round.hpp"
#include "fusion/list_follow.hpp"
#include "fusion/pair_edit.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
// "broker"; every tag reads `value`, taken at `read_at` (none: now), and the reads are counted. The
// round sees the tags as the pump hands them on: a copy followed each turn, its version and its
// change with it.
struct Plant {
    explicit Plant(std::size_t n) {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Modbus, std::vector{summary("plc")});
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Mqtt, std::vector{summary("broker", ProtocolKind::Mqtt)});
        for (MockProtocol* plugin : {static_cast<MockProtocol*>(modbus.get()), static_cast<MockProtocol*>(mqtt.get())})
            ON_CALL(*plugin, read_tag(_)).WillByDefault([this](const project::ProjectTag&) {
                ++reads;
                Reading r;
                r.value = value;
                r.read_at = read_at.value_or(now);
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
        const fusion::ListChange<project::ProjectTag> change =
            fusion::follow_list(followed_tags, std::span<const project::ProjectTag>(tags));
        if (change.any()) ++tags_version;
        return round.turn(gateway::RoundInputs{pairs, followed_tags, tags_version, registry, history, now, now, &change},
                          results);
    }

    Registry registry;
    std::vector<project::ProjectTag> tags;
    std::vector<project::ProjectTag> followed_tags;
    std::uint64_t tags_version = 0;
    std::vector<project::ProjectPair> pairs;
    gateway::SourceHistory history;
    PairRound round;
    std::vector<fusion::tags::PairCheck> results;
    std::int64_t now = 1'000'000;
    double value = 1;
    std::optional<std::int64_t> read_at;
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

    // A pair gone and another rewritten in one change: no delete alone.
    plant.pairs.pop_back();
    plant.pairs.front().label = "Renamed";
    EXPECT_TRUE(plant.turn(16)) << "a round over the new pairs at once";
    EXPECT_EQ(plant.results.size(), 639u);
    EXPECT_EQ(plant.reads, 2 * 639);

    EXPECT_FALSE(plant.turn(250));
    plant.tags[1].connection = "nobody";  // p0's connection is no longer listed
    EXPECT_TRUE(plant.turn(16));
    ASSERT_EQ(plant.results.size(), 638u);
    EXPECT_EQ(plant.results[0].id, "pair1");
    EXPECT_EQ(plant.round.pair_of(0).id, "pair1");

    EXPECT_FALSE(plant.turn(250));
    EXPECT_FALSE(plant.turn(-60'000));
    EXPECT_EQ(plant.round.started(), plant.now) << "begun again at the earlier time";
}


// The plant with what a delete meets in the middle of its lists: tag s3 in a second pair, a pair
// on one plug-in alone (its two ends one row), a pair whose tag no plug-in lists (no result), a tag
// no pair names and a second tag of the id s9 at the end. Every reading is taken at one time, so
// that a round checked earlier compares equal to one checked now.
Plant plant_for_deletes() {
    Plant plant(640);
    plant.tags.push_back({"spare", "spare", "plc", "", project::ModbusAddress{2, 0}});
    plant.tags.push_back({"lost", "lost", "nobody", "", project::ModbusAddress{2, 1}});
    plant.tags.push_back({"s9", "another s9", "plc", "", project::ModbusAddress{2, 2}});
    const auto pair = [](const char* id, const char* source, const char* published) {
        return project::ProjectPair{id, "Pair", source, published, "", std::nullopt};
    };
    plant.pairs.insert(plant.pairs.begin() + 10, pair("twice", "s3", "p4"));
    plant.pairs.insert(plant.pairs.begin() + 20, pair("one-plugin", "s5", "s6"));
    plant.pairs.insert(plant.pairs.begin() + 30, pair("unlisted", "lost", "p7"));
    plant.read_at = plant.now;
    return plant;
}

// The round's results and what it hands on are those of a fresh round over the project as it is.
void expect_as_a_fresh_round(Plant& plant) {
    PairRound fresh;
    std::vector<fusion::tags::PairCheck> results;
    gateway::SourceHistory history = plant.history;
    ASSERT_TRUE(fresh.turn(gateway::RoundInputs{plant.pairs, plant.tags, 1, plant.registry, history, plant.now, plant.now},
                           results));
    ASSERT_EQ(plant.results.size(), results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_EQ(plant.results[i].id, results[i].id) << i;
        EXPECT_EQ(plant.results[i].source.tag, results[i].source.tag) << i;
        EXPECT_EQ(plant.results[i].published.tag, results[i].published.tag) << i;
        EXPECT_EQ(plant.results[i].status, results[i].status) << i;
        EXPECT_EQ(plant.round.pair_of(i), fresh.pair_of(i)) << i;
    }
    EXPECT_TRUE(std::ranges::equal(plant.round.summaries(), fresh.summaries()));
    const auto rows = [](std::span<const GatewayPairRow> of) {
        std::vector<std::string> out;
        for (const GatewayPairRow& row : of)
            out.push_back(fmt::format("{} {}>{}", row.id, row.source_tag.tag.id, row.published_tag.tag.id));
        return out;
    };
    for (std::size_t plugin = 0; plugin < 3; ++plugin)
        EXPECT_EQ(rows(plant.round.rows_of(plugin)), rows(fresh.rows_of(plugin))) << "plug-in " << plugin;
}

// Deletes as the tags page makes them, on the plant's project.
std::function<void(Plant&)> in_project(std::function<void(project::Project&)> edit) {
    return [edit](Plant& plant) {
        project::Project project;
        project.tags = plant.tags;
        project.pairs = plant.pairs;
        edit(project);
        plant.tags = std::move(project.tags);
        plant.pairs = std::move(project.pairs);
    };
}

// The first tag of an id taken out of the list alone, the pairs that name it staying.
std::function<void(Plant&)> tag_taken_out(std::string id) {
    return [id](Plant& plant) {
        plant.tags.erase(std::ranges::find(plant.tags, id, &project::ProjectTag::id));
    };
}

TEST(GatewayRound, ADeleteTakesItsResultsOutAndTheRoundGoesOn) {
    using fusion::edit::delete_pair;
    using fusion::edit::delete_tag;
    const struct {
        const char* what;
        std::function<void(Plant&)> remove;
        bool mid_round;  // the round in progress has checked half the pairs
        int reads;       // in the turn that meets the delete
    } cases[] = {
        {"a pair", in_project([](project::Project& p) { delete_pair(p, "pair8"); }), false, 0},
        {"a tag two pairs use", in_project([](project::Project& p) { delete_tag(p, "s3"); }), false, 0},
        {"a tag no pair uses", in_project([](project::Project& p) { delete_tag(p, "spare"); }), false, 0},
        {"the pair on one plug-in", in_project([](project::Project& p) { delete_pair(p, "one-plugin"); }), false, 0},
        {"the pair without a result", in_project([](project::Project& p) { delete_pair(p, "unlisted"); }), false, 0},
        {"a tag alone, its pairs left", tag_taken_out("p4"), false, 0},
        // pair9 finds the other s9: checked again, as an edit of the tags is.
        {"a tag whose id another tag has", tag_taken_out("s9"), false, 2},
        // This turn's share of the round in progress, and nothing more.
        {"a pair the round in progress has checked", in_project([](project::Project& p) { delete_pair(p, "pair2"); }),
         true, 2 * int(PairRound::least_per_turn)},
        {"a tag of a pair it has yet to check", in_project([](project::Project& p) { delete_tag(p, "p600"); }), true,
         2 * int(PairRound::least_per_turn)},
        {"pairs on both sides of it", in_project([](project::Project& p) {
             delete_pair(p, "twice");
             delete_pair(p, "pair500");
         }),
         true, 2 * int(PairRound::least_per_turn)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plant plant = plant_for_deletes();
        ASSERT_TRUE(plant.turn(0));
        const std::size_t before = plant.results.size();
        if (c.mid_round) {
            EXPECT_FALSE(plant.turn(250));
            for (int turn = 0; turn < 4; ++turn) EXPECT_FALSE(plant.turn(16));
            ASSERT_TRUE(plant.round.running());
        } else {
            EXPECT_FALSE(plant.turn(16)) << "too soon for the next round";
        }
        c.remove(plant);
        EXPECT_TRUE(plant.turn(16)) << "the results lose the delete's";
        EXPECT_EQ(plant.reads, c.reads);
        EXPECT_LE(plant.results.size(), before);
        expect_as_a_fresh_round(plant);

        // The round in progress, or the next, ends as a fresh one.
        bool whole = false;
        for (int turn = 0; turn < 40 && !whole; ++turn) whole = plant.turn(turn == 0 && !c.mid_round ? 250 : 16);
        ASSERT_TRUE(whole);
        expect_as_a_fresh_round(plant);
    }
}

}  // namespace
