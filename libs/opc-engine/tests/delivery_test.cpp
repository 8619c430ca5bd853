// Notification messages into a subscription's records: values, chart history, overflow and
// rate counters, copies of the sample an item holds, stale republished copies, the rows a running
// recording gets and the message log's window.
#include <opc_engine/engine/sub/delivery.hpp>
#include <opc_engine/recording/sink.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using namespace opc_engine::engine::shared;
using publish::DeliveryClock;
using publish::PublishedMessage;
using opc_core::DataValue;
using opc_core::Value;
using opc_core::Variant;

constexpr ConnId delivery_conn{1};
constexpr SubId delivery_sub{3};
constexpr ItemHandle item_a{10};
constexpr ItemHandle item_b{11};
constexpr std::chrono::seconds window{60};
constexpr std::int64_t ticks_1970 = 116'444'736'000'000'000;

DataValue value(Variant x, std::optional<std::int64_t> server_ms = std::nullopt, std::optional<std::uint32_t> status = {}) {
    DataValue out;
    out.value = Value{std::move(x)};
    out.status = status;
    if (server_ms) out.server_timestamp = ticks_1970 + *server_ms * 10'000;
    return out;
}

DataValue stamped(double x, std::optional<std::int64_t> source_ms, std::optional<std::int64_t> server_ms,
                  std::optional<std::uint32_t> status = {}) {
    auto out = value(Variant{x}, server_ms, status);
    if (source_ms) out.source_timestamp = ticks_1970 + *source_ms * 10'000;
    return out;
}

class Delivery : public ::testing::Test {
protected:
    void SetUp() override {
        shared_.write([](State& s, std::uint64_t version) {
            ConnRecord record;
            record.conn = delivery_conn;
            SubState subscription;
            subscription.sub = delivery_sub;
            for (auto handle : {item_a, item_b}) {
                subscription.items.push_back(ItemState::make({handle, opc_core::NodeId{1, handle.value}, {}, 100, 1}, "x", version));
            }
            subscription.rebuild_index();
            record.subs.subscriptions.push_back(std::move(subscription));
            s.connections.push_back(std::move(record));
        });
    }
    // `after` the start, the wall clock `wall_step` off the time it keeps with the monotonic one.
    void deliver(std::vector<publish::ItemValue> values, bool republished = false, std::chrono::seconds after = {},
                 std::chrono::seconds wall_step = {}) {
        PublishedMessage message;
        message.values = std::move(values);
        message.sequence_number = ++sequence_;
        message.republished = republished;
        const std::int64_t wall_ms = 1'700'000'000'000 + (after + wall_step).count() * 1000;
        publish::deliver(shared_, delivery_conn, delivery_sub, message, window, {start_ + after, wall_ms});
    }
    SubState subscription() const {
        return shared_.read([](const State& s) { return *s.connection(delivery_conn)->subs.subscription(delivery_sub); });
    }

    Shared shared_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::uint32_t sequence_ = 0;
};

TEST_F(Delivery, ValuesChartsAndCounters) {
    deliver({{item_a, value(Variant{1.5}, 1'000)}, {item_b, value(Variant{true})}, {ItemHandle{99}, value(Variant{1.0})}});
    deliver({{item_a, value(Variant{2.5}, 2'000, 0x80000000u)}, {item_b, value(Variant{float(NAN)}, {}, 0x00000080u)}});
    const auto s = subscription();
    const auto& a = s.items[0];
    const auto& b = s.items[1];
    EXPECT_EQ(a.update_count, 2u);
    EXPECT_EQ(a.value.status, 0x80000000u) << "a Bad value is stored";
    ASSERT_EQ(a.history.size(), 1u) << "but not charted";
    EXPECT_EQ(a.history[0].time_ms, 1'000);
    EXPECT_EQ(a.history[0].value, 1.5);
    EXPECT_TRUE(b.history.empty()) << "Boolean and NaN are never charted";
    EXPECT_EQ(a.history_added, 1u);
    EXPECT_EQ(b.history_added, 0u);
    EXPECT_EQ(b.overflow_count, 1u);
    EXPECT_TRUE(b.last_overflow);
    EXPECT_EQ(a.rate_buckets[static_cast<std::size_t>(1'700'000'000 % 60)], 2u);
    EXPECT_EQ(s.message_log.size(), 2u);
    EXPECT_EQ(s.message_log.back().overflows, 1u);
}

TEST_F(Delivery, StaleRepublishedValuesAreDropped) {
    deliver({{item_a, value(Variant{5.0}, 5'000)}});
    deliver({{item_a, value(Variant{4.0}, 4'000)}}, true);
    auto s = subscription();
    EXPECT_EQ(s.items[0].value.value, Value{Variant{5.0}}) << "an older republished copy leaves the item";
    EXPECT_EQ(s.items[0].update_count, 1u);
    EXPECT_EQ(s.republished_count, 1u);
    deliver({{item_a, value(Variant{3.0})}}, true);
    s = subscription();
    EXPECT_EQ(s.items[0].value.value, Value{Variant{3.0}}) << "one without timestamps is stored";
}

// After a broken channel the server sent the item's last sample again in a new message, and the
// message that carried it first comes back by Republish: the chart has the sample once. A live
// sample of the same value at a later time is a sample of its own, and so is one fetched again
// that is newer than what the item holds.
TEST_F(Delivery, ARepublishedCopyOfTheSampleTheItemHoldsIsChartedOnce) {
    deliver({{item_a, value(Variant{4.0}, 4'000)}});
    deliver({{item_a, value(Variant{4.0}, 4'000)}}, true);
    deliver({{item_a, value(Variant{4.0}, 5'000)}});
    deliver({{item_a, value(Variant{6.0}, 6'000)}}, true);
    const auto s = subscription();
    std::vector<std::pair<std::int64_t, double>> charted;
    for (const auto& point : s.items[0].history) charted.emplace_back(point.time_ms, point.value);
    EXPECT_EQ(charted, (std::vector<std::pair<std::int64_t, double>>{{4'000, 4.0}, {5'000, 4.0}, {6'000, 6.0}}));
    EXPECT_EQ(s.items[0].update_count, 3u);
    EXPECT_EQ(s.items[0].history_added, 3u) << "the copy not charted is not counted";
}

// The chart keeps its length by dropping its oldest sample, and counts every sample it took, so
// that a reader who saw the count before knows which samples are new.
TEST_F(Delivery, TheChartKeepsItsLengthAndCountsEverySample) {
    shared_.write([](State& s, std::uint64_t) {
        s.connection(delivery_conn)->subs.subscription(delivery_sub)->items[0].history_limit = 2;
    });
    for (int k = 1; k <= 5; ++k) deliver({{item_a, value(Variant{double(k)}, k * 1'000)}});
    const auto s = subscription();
    std::vector<std::pair<std::int64_t, double>> charted;
    for (const auto& point : s.items[0].history) charted.emplace_back(point.time_ms, point.value);
    EXPECT_EQ(charted, (std::vector<std::pair<std::int64_t, double>>{{4'000, 4.0}, {5'000, 5.0}}));
    EXPECT_EQ(s.items[0].history_added, 5u);
}

TEST_F(Delivery, TheLogKeepsTheStatisticsWindowAndTheRateForgetsSilence) {
    deliver({{item_a, value(Variant{1.0})}});
    deliver({{item_a, value(Variant{2.0})}}, false, std::chrono::seconds(30));
    EXPECT_EQ(subscription().message_log.size(), 2u);
    deliver({{item_a, value(Variant{3.0})}}, false, std::chrono::seconds(300));
    const auto s = subscription();
    ASSERT_EQ(s.message_log.size(), 1u) << "entries older than the window go when the next message comes";
    std::uint32_t counted = 0;
    for (auto bucket : s.items[0].rate_buckets) counted += bucket;
    EXPECT_EQ(counted, 1u) << "five minutes of silence clear every bucket";
}

// After the wall clock went back, the seconds counted before it are the future: the minute starts
// afresh instead of counting every value in the newest of them for as long as the step.
class DeliveryAfterAStepBack : public Delivery, public ::testing::WithParamInterface<std::chrono::seconds> {};

TEST_P(DeliveryAfterAStepBack, TheRateCountsTheLastMinute) {
    const std::chrono::seconds step = GetParam();
    for (int t = 0; t < 30; ++t) deliver({{item_a, value(Variant{1.0})}}, false, std::chrono::seconds(t));
    for (int t = 30; t < 150; ++t) deliver({{item_a, value(Variant{1.0})}}, false, std::chrono::seconds(t), step);
    const auto s = subscription();
    std::uint32_t counted = 0;
    for (auto bucket : s.items[0].rate_buckets) counted += bucket;
    EXPECT_EQ(counted, 60u) << "one value a second";
    EXPECT_EQ(s.items[0].rate_second, 1'700'000'000 + 149 + step.count());
}

INSTANTIATE_TEST_SUITE_P(Steps, DeliveryAfterAStepBack,
                         ::testing::Values(std::chrono::seconds(-3600), std::chrono::seconds(-5)));


// The item holds a sample and a live message brings another. The very same sample, value, status
// and both timestamps, is a copy the server sent again: it is neither charted, counted nor
// recorded, though its message is logged. Anything that differs is a sample of its own, and so is
// a value without timestamps, which nothing tells apart from a counter repeating itself.
struct CopyCase {
    const char* name;
    DataValue held;
    DataValue next;
    bool stored;
};
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class DeliveryOfTheHeldSample : public Delivery, public ::testing::WithParamInterface<CopyCase> {
protected:
    // A running recording of the connection, read straight from its queue.
    std::size_t recorded_rows() {
        std::vector<recording::RecorderMsg> messages;
        queue_->take(messages, recording::recorder_queue_capacity);
        std::size_t rows = 0;
        for (const auto& message : messages)
            if (const auto* values = std::get_if<recording::msg::Values>(&message)) rows += values->values.size();
        return rows;
    }
    void SetUp() override {
        Delivery::SetUp();
        ASSERT_TRUE(shared_.recordings.add(
            delivery_conn, {queue_, std::make_shared<recording::RecordingStatus>("copies", 0), hvx_core::WorkerThread{}}));
    }

    std::shared_ptr<recording::RecorderQueue> queue_ =
        std::make_shared<recording::RecorderQueue>(hvx_core::QueueLimits{recording::recorder_queue_capacity});
};

TEST_P(DeliveryOfTheHeldSample, IsStoredOnlyWhenItIsAnotherSample) {
    const auto& c = GetParam();
    deliver({{item_a, c.held}});
    deliver({{item_a, c.next}});
    const auto s = subscription();
    const std::size_t stored = c.stored ? 2 : 1;
    EXPECT_EQ(s.items[0].history.size(), stored);
    EXPECT_EQ(s.items[0].update_count, stored);
    EXPECT_EQ(recorded_rows(), stored);
    EXPECT_EQ(s.items[0].value, c.next);
    EXPECT_EQ(s.message_log.size(), 2u) << "the message is received either way";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryOfTheHeldSample,
    ::testing::Values(CopyCase{"AllEqual", stamped(4, 3'000, 4'000), stamped(4, 3'000, 4'000), false},
                      CopyCase{"OnlyAServerTimestampEqual", stamped(4, {}, 4'000), stamped(4, {}, 4'000), false},
                      CopyCase{"ServerTimestampDiffers", stamped(4, 3'000, 4'000), stamped(4, 3'000, 4'250), true},
                      CopyCase{"SourceTimestampDiffers", stamped(4, 3'000, 4'000), stamped(4, 3'250, 4'000), true},
                      CopyCase{"StatusDiffers", stamped(4, 3'000, 4'000), stamped(4, 3'000, 4'000, 0x40000000u), true},
                      CopyCase{"ValueDiffers", stamped(4, 3'000, 4'000), stamped(5, 3'000, 4'000), true},
                      CopyCase{"NoTimestamps", stamped(4, {}, {}), stamped(4, {}, {}), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
