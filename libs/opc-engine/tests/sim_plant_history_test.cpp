// The bench plant's raw history as a server answers it: the values of its kept hour within the
// range, oldest first or newest first as the read's times ask, a page at a time with a
// continuation point that continues where the page stopped (in the same direction) even after the
// hour has moved on, and the refusals of a point that is not one of its own and of a node that
// keeps no history here.
#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/model.hpp>

#include <ua/server/service_config.hpp>
#include <ua/wire/services.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace opc_engine::sim;
using sim_test::plant;

constexpr std::int64_t history_t0 = 1'700'000'000'000;

struct PlantHistory : testing::Test {
    sim_test::Plant p{history_t0};

    ua::wire::HistoryReadResult read(const opc_core::NodeId& node, std::int64_t from_ms, std::int64_t to_ms,
                                     std::uint32_t max, ua::wire::NullableByteString point = std::nullopt) {
        return read_ticks(node, datetime_ticks(from_ms), datetime_ticks(to_ms), max, std::move(point));
    }
    // Times as the client sends them: 0 is the DateTime of no time given.
    ua::wire::HistoryReadResult read_ticks(const opc_core::NodeId& node, std::int64_t start, std::int64_t end,
                                           std::uint32_t max, ua::wire::NullableByteString point = std::nullopt) {
        ua::wire::ReadRawModifiedDetails details;
        details.start_time.ticks = start;
        details.end_time.ticks = end;
        details.num_values_per_node = max;
        ua::wire::HistoryReadValueId item;
        item.node_id = node;
        item.continuation_point = std::move(point);
        return p.nodes->history_read({}, p.space(), details, item, {});
    }
    static std::vector<opc_core::DataValue> values(const ua::wire::HistoryReadResult& result) {
        auto data = ua::wire::from_extension_as<ua::wire::HistoryData>(result.history_data);
        EXPECT_TRUE(data.has_value());
        return data ? data->data_values : std::vector<opc_core::DataValue>{};
    }
};

TEST_F(PlantHistory, PagesContinueFromTheirPointAsTheHourMovesOn) {
    const opc_core::NodeId level = plant("Storage.T301.Level");
    const auto first = read(level, history_t0 - 99'000, history_t0, 60);
    EXPECT_EQ(first.status_code, 0u);
    const auto page1 = values(first);
    ASSERT_EQ(page1.size(), 60u);
    EXPECT_EQ(page1.front().source_timestamp, datetime_ticks(history_t0 - 99'000));
    ASSERT_TRUE(first.continuation_point);

    p.tick(history_t0 + 5'000);  // five more seconds: the oldest values leave the hour
    const auto second = read(level, history_t0 - 99'000, history_t0, 60, first.continuation_point);
    const auto page2 = values(second);
    ASSERT_EQ(page2.size(), 40u) << "the rest of the 100 values in the range";
    EXPECT_EQ(page2.front().source_timestamp, datetime_ticks(history_t0 - 39'000)) << "right after the first page";
    EXPECT_EQ(page2.back().source_timestamp, datetime_ticks(history_t0));
    EXPECT_FALSE(second.continuation_point);
}

TEST_F(PlantHistory, AReadWalksNewestFirstWhenItsEndComesFirst) {
    constexpr std::int64_t none = 0, second = 10'000'000;  // ticks
    const std::int64_t now = datetime_ticks(history_t0);
    struct Case {
        const char* name;
        std::int64_t start, end;
        std::uint32_t max;
        std::vector<std::int64_t> seconds_back;  // of the values, in the order they come
        bool more;                               // a continuation point
    };
    const std::vector<Case> cases{
        {"only an end and a count: the newest before the end", none, now - 100 * second, 3, {100, 101, 102}, true},
        {"an end before the start", now, now - 4 * second, 0, {0, 1, 2, 3, 4}, false},
        {"an end before the start, a page of it", now - 10 * second, now - 20 * second, 2, {10, 11}, true},
        {"the start first: oldest first", now - 4 * second, now, 0, {4, 3, 2, 1, 0}, false},
        {"only a start and a count", now - 4 * second, none, 2, {4, 3}, true},
    };
    const opc_core::NodeId level = plant("Storage.T301.Level");
    for (const Case& c : cases) {
        const auto result = read_ticks(level, c.start, c.end, c.max);
        EXPECT_EQ(result.status_code, 0u) << c.name;
        std::vector<std::int64_t> got;
        for (const auto& value : values(result)) got.push_back((now - value.source_timestamp.value_or(0)) / second);
        EXPECT_EQ(got, c.seconds_back) << c.name;
        EXPECT_EQ(result.continuation_point.has_value(), c.more) << c.name;
    }
}

TEST_F(PlantHistory, PagesNewestFirstContinueBackwards) {
    const opc_core::NodeId level = plant("Storage.T301.Level");
    std::vector<std::optional<std::int64_t>> got;
    ua::wire::NullableByteString point;
    for (int page = 0; page < 10; ++page) {
        const auto result = read(level, history_t0, history_t0 - 60'000, 25, point);
        EXPECT_EQ(result.status_code, 0u);
        for (const auto& value : values(result)) got.push_back(value.source_timestamp);
        point = result.continuation_point;
        if (!point) break;
    }
    std::vector<std::optional<std::int64_t>> expected;
    for (std::int64_t back = 0; back <= 60; ++back) expected.push_back(datetime_ticks(history_t0 - back * 1000));
    EXPECT_EQ(got, expected) << "every value of the minute once, newest first, over three pages";
    EXPECT_FALSE(point);
}

TEST_F(PlantHistory, AForeignPointAndANodeWithoutHistoryAreRefused) {
    const auto foreign = read(plant("Storage.T301.Level"), history_t0 - 10'000, history_t0, 5, opc_core::ByteString{1, 2, 3});
    EXPECT_EQ(foreign.status_code, ua::status::Bad_ContinuationPointInvalid);
    const auto other = read(opc_core::NodeId{0, std::uint32_t{2258}}, history_t0 - 10'000, history_t0, 5);
    EXPECT_EQ(other.status_code, ua::status::Bad_HistoryOperationUnsupported);
}

}  // namespace
