// The bench plant's raw history as a server answers it: the values of its kept hour within the
// range, a page at a time with a continuation point that continues where the page stopped even
// after the hour has moved on, and the refusals of a point that is not one of its own and of a
// node that keeps no history here.
#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/model.hpp>

#include <ua/server/service_config.hpp>
#include <ua/wire/services.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace opc_engine::sim;
using sim_test::plant;

constexpr std::int64_t history_t0 = 1'700'000'000'000;

struct PlantHistory : testing::Test {
    sim_test::Plant p{history_t0};

    ua::wire::HistoryReadResult read(const opc_core::NodeId& node, std::int64_t from_ms, std::int64_t to_ms,
                                     std::uint32_t max, ua::wire::NullableByteString point = std::nullopt) {
        ua::wire::ReadRawModifiedDetails details;
        details.start_time.ticks = datetime_ticks(from_ms);
        details.end_time.ticks = datetime_ticks(to_ms);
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

TEST_F(PlantHistory, AForeignPointAndANodeWithoutHistoryAreRefused) {
    const auto foreign = read(plant("Storage.T301.Level"), history_t0 - 10'000, history_t0, 5, opc_core::ByteString{1, 2, 3});
    EXPECT_EQ(foreign.status_code, ua::status::Bad_ContinuationPointInvalid);
    const auto other = read(opc_core::NodeId{0, std::uint32_t{2258}}, history_t0 - 10'000, history_t0, 5);
    EXPECT_EQ(other.status_code, ua::status::Bad_HistoryOperationUnsupported);
}

}  // namespace
