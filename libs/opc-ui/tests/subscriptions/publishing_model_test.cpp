// The publishing pane's model built from engine records: the last minute's counts and rate, the
// sequence figure, publish latency, the item rows' values and recent overflows, the timeline
// copies and the states, and the copy taken under the engine's lock.
#include "publishing_fixture.hpp"

#include <gtest/gtest.h>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using namespace std::chrono_literals;
using opc_ui_test::PublishRecord;
using publishing_views::MessageKind;

// Checks the publishing model's figures against hand-filled engine records. PublishRecord holds
// one connection record and a fixed now; messages, answers and overflows are placed by their age
// before that now, so the expected numbers do not depend on when the tests run. Calling model()
// derives a new model from what the record holds at that moment, so a test may change the record
// and call it again. The last test puts the same record into an engine and looks the model up by
// connection and subscription id.
TEST(PublishingModel, NotificationsPerSecondDivideByTheOldestAgeBetweenOneAndSixtySeconds) {
    PublishRecord ten;
    auto& sub = ten.add_sub(1, 500, 500);
    // The ages run from 5 s down to 0.5 s and the rate divides by the oldest one: 30 / 5 = 6.0.
    // Dividing by the span between first and last message, 4.5 s, would give 6.67.
    for (int i = 0; i < 10; ++i) ten.message(sub, std::chrono::milliseconds(500 * (10 - i)), std::uint32_t(i + 1), 3);
    const auto m = ten.model();
    EXPECT_DOUBLE_EQ(m.notifications_per_s, 6.0) << "30 values over 5 s";
    EXPECT_EQ(m.data_messages, 10u);
    EXPECT_EQ(m.values, 30u);

    PublishRecord one;
    // Dividing by the true age of 0.2 s would tell 20 per second for these 4 values.
    one.message(one.add_sub(1, 500, 500), 200ms, 1, 4);
    EXPECT_DOUBLE_EQ(one.model().notifications_per_s, 4.0) << "an age of 0.2 s counts as 1 s";
}

TEST(PublishingModel, TheLastMinuteTakesSixtySecondsExactlyAndCountsEachKind) {
    PublishRecord r;
    auto& sub = r.add_sub(1, 1000, 1000);
    // The large numbers make a slip at the edge show: with this message counted, values would be
    // 107 and overflow_values 9.
    r.message(sub, 60s + 1ms, 1, 100, 7);   // outside
    r.message(sub, 60s, 2, 5, 2);           // inside, exactly
    r.message(sub, 30s, 3, 0);              // keep-alive
    r.message(sub, 20s, 4, 2, 0, true);     // republished data change
    // This message has no values either, but its status makes it a status change, so
    // keep_alive_messages stays at 1.
    r.message(sub, 10s, 5, 0, 0, false, 0x80000000u);  // status change
    const auto m = r.model();
    EXPECT_EQ(m.data_messages, 2u);
    EXPECT_EQ(m.keep_alive_messages, 1u);
    EXPECT_EQ(m.republished_messages, 1u);
    EXPECT_EQ(m.values, 7u);
    EXPECT_EQ(m.overflow_values, 2u);
    EXPECT_DOUBLE_EQ(m.notifications_per_s, 7.0 / 60.0);
    EXPECT_EQ(m.last_kind, MessageKind::StatusChange);
    EXPECT_EQ(m.last_sequence, 5u);
}

TEST(PublishingModel, AKeepAliveCarriesTheNextSequenceNumber) {
    struct Case {
        std::size_t values;
        std::uint32_t seq;
        std::uint32_t figure;
    };
    // A message without values shows the number before its own, so 43 gives 42. Zero stays 0 and
    // does not wrap round to 4294967295. A message with values shows its own number, 43.
    for (const Case c : {Case{0, 43, 42}, Case{0, 0, 0}, Case{3, 43, 43}}) {
        PublishRecord r;
        auto& sub = r.add_sub(1, 500, 500);
        // The older message's sequence 7 must not reach the figure, which belongs to the newest
        // message.
        r.message(sub, 2s, 7, 1);
        r.message(sub, 1s, c.seq, c.values);
        const auto m = r.model();
        EXPECT_EQ(m.last_message_known, 1u);
        EXPECT_EQ(m.sequence_figure, c.figure) << c.seq << " with " << c.values << " values";
    }
    PublishRecord none;
    none.add_sub(1, 500);
    const auto m = none.model();
    EXPECT_EQ(m.last_message_known, 0u);
    // A value of its own for "no message", so that it cannot be taken for "the last message was
    // not republished".
    EXPECT_EQ(m.last_republished, publishing_views::no_message);
}

TEST(PublishingModel, TheLastMessageTellsItsWallClockTime) {
    PublishRecord r;
    r.message(r.add_sub(1, 500, 500), 1250ms, 9, 2, 0, true);
    const auto m = r.model();
    EXPECT_EQ(m.last_wall_ms, std::uint64_t(r.wall_ms - 1250));
    EXPECT_EQ(m.last_republished, 1u);
    // Republishing is a flag beside the kind: the message still counts as a data change.
    EXPECT_EQ(m.last_kind, MessageKind::DataChange);
}

TEST(PublishingModel, LatencyIsTheMeanAndTheNinetyFifthPercentileOfTheLastMinute) {
    PublishRecord r;
    r.add_sub(1, 500, 500);
    r.answer(61s, 900ms);  // too old
    // The waits are 10, 20 ... 200 ms. They add up to 2100 ms, which over 20 answers is 105 ms.
    for (int i = 1; i <= 20; ++i) r.answer(std::chrono::seconds(i), std::chrono::milliseconds(10 * i));
    // Taken as a wait of zero, this answer would lower the mean to 2100 / 21 = 100 ms, so it must
    // stay out of the sample.
    r.answer(500ms, std::nullopt);  // answered without a measured wait
    const auto m = r.model();
    ASSERT_TRUE(m.latency_mean && m.latency_p95);
    EXPECT_EQ(*m.latency_mean, 105ms);
    EXPECT_EQ(*m.latency_p95, 200ms) << "sorted[min(19, 20 * 95 / 100)]";

    PublishRecord quiet;
    quiet.add_sub(1, 500, 500);
    EXPECT_FALSE(quiet.model().latency_mean);
    EXPECT_FALSE(quiet.model().latency_p95);
}

TEST(PublishingModel, AnItemsValuesAreItsSecondsOfTheLastMinute) {
    PublishRecord r;
    auto& sub = r.add_sub(1, 500, 500);
    const std::int64_t now_s = r.wall_ms / 1000;
    auto& busy = r.item(sub, 1, 100, 4);
    busy.state = opc_engine::engine::shared::RecordState::Active;
    busy.rate_second = now_s;
    busy.rate_buckets.fill(2);  // 60 seconds of 2
    auto& idle = r.item(sub, 2, 100, 4);
    idle.state = opc_engine::engine::shared::RecordState::Active;
    // The 60 buckets end at rate_second, so here they cover now_s - 109 to now_s - 50. Of these
    // only now_s - 59 to now_s - 50 lie within the last minute: ten seconds of 1.
    idle.rate_second = now_s - 50;  // its last 10 counted seconds are within the minute
    idle.rate_buckets.fill(1);
    // An active item that counted nothing has a known 0. The fourth item is not active, so its
    // values are unknown rather than 0.
    auto& never = r.item(sub, 3, 100, 4);
    never.state = opc_engine::engine::shared::RecordState::Active;
    r.item(sub, 4, 100, 4);  // not created yet
    const auto m = r.model();
    ASSERT_EQ(m.rows.size(), 4u);
    EXPECT_EQ(m.rows[0].values_last_minute, 120u);
    EXPECT_EQ(m.rows[1].values_last_minute, 10u);
    EXPECT_EQ(m.rows[2].values_last_minute, 0u);
    EXPECT_EQ(m.rows[2].values_known, 1u);
    EXPECT_EQ(m.rows[3].values_known, 0u);
}

TEST(PublishingModel, AnOverflowIsRecentWithinThreeIntervalsAndNeverLessThanTenSeconds) {
    struct Case {
        double interval_ms;
        std::chrono::milliseconds age;
        bool recent;
    };
    // The window is the larger of three intervals and 10 s, edge included. For 500 ms three
    // intervals are 1.5 s, so 10 s holds; for 5000 ms they are 15 s, so an age of 15 s is still
    // recent and 15001 ms is not.
    for (const Case c : {Case{500, 12s, false}, Case{500, 10s, true}, Case{5000, 12s, true}, Case{5000, 15s, true},
                         Case{5000, 15001ms, false}}) {
        PublishRecord r;
        auto& sub = r.add_sub(1, c.interval_ms, c.interval_ms);
        auto& item = r.item(sub, 8, 50, 4);
        item.last_overflow = r.now - c.age;
        item.overflow_count = 3;
        const auto m = r.model();
        EXPECT_EQ(m.rows[0].overflowed_recently, c.recent ? 1u : 0u) << c.interval_ms << " ms, " << c.age.count() << " ms ago";
        // Only the flag ages; the total stays at 3 in each case.
        EXPECT_EQ(m.rows[0].overflow_count, 3u);
    }
    // Three times 2500 ms is 7.5 s and is raised to 10 s, three times 3500 ms is 10.5 s and
    // stands, and a huge interval is capped at one hour.
    EXPECT_EQ(publishing_views::recent_window(2500), std::chrono::steady_clock::duration(10s));
    EXPECT_EQ(publishing_views::recent_window(3500), std::chrono::steady_clock::duration(10500ms));
    EXPECT_EQ(publishing_views::recent_window(1e12), std::chrono::steady_clock::duration(3600s));
}

TEST(PublishingModel, TheTimelineCopiesElevenSecondsOfEverySubscriptionWithTheirWaits) {
    PublishRecord r;
    r.add_sub(1, 500, 500);
    r.add_sub(2, 1000, 1000);
    r.message(r.sub(0), 12s, 1, 3);
    // This answer came 10 ms before the message below, and its wait of 250 ms becomes that
    // message's latency.
    r.answer(3010ms, 250ms);
    r.message(r.sub(0), 3s, 2, 3);
    r.answer(2005ms, std::nullopt);
    r.message(r.sub(1), 2s, 5, 0);
    // Requests belong to the session, not to a lane. The one 12 s old falls outside the copied 11
    // s, which leaves two.
    r.record.traffic.publish_requests = {r.now - 12s, r.now - 4s, r.now - 1s};
    const auto m = r.model();
    ASSERT_EQ(m.lanes.size(), 2u);
    EXPECT_EQ(m.lanes[0].sub.value, 1u);
    ASSERT_EQ(m.lanes[0].events.size(), 1u) << "the 12 s old message is left out";
    EXPECT_EQ(m.lanes[0].events[0].sequence, 2u);
    EXPECT_EQ(m.lanes[0].events[0].latency, std::chrono::steady_clock::duration(250ms));
    ASSERT_EQ(m.lanes[1].events.size(), 1u);
    EXPECT_EQ(m.lanes[1].events[0].kind, MessageKind::KeepAlive);
    EXPECT_FALSE(m.lanes[1].events[0].latency) << "its answer carried no wait";
    EXPECT_EQ(m.sends.size(), 2u);
    EXPECT_EQ(m.session_subscriptions, 2u);
}

TEST(PublishingModel, StatesFollowTheSubscriptionThenTheConnection) {
    PublishRecord r;
    r.add_sub(1, 500, 500);
    EXPECT_EQ(r.model().state, 1u);
    r.record.state = opc_engine::engine::shared::ConnState::Closed;
    EXPECT_EQ(r.model().state, publishing_views::state_ended);
    r.record.state = opc_engine::engine::shared::ConnState::Failed;
    EXPECT_EQ(r.model().state, publishing_views::state_ended);
    // The connection is still Failed here, so this also shows that a refused subscription goes
    // before an ended connection.
    r.sub().state = opc_engine::engine::shared::RecordState::Failed;
    r.sub().status = 0x80700000u;
    EXPECT_EQ(r.model().state, publishing_views::state_refused);
    EXPECT_EQ(r.model().refusal_status, 0x80700000u);
}

TEST(PublishingModel, TheCopyUnderTheLockFindsOnlyAKnownConnectionAndSubscription) {
    PublishRecord r;
    r.add_sub(4, 250, 1000);
    opc_engine::engine::shared::Shared engine;
    engine.write([&](opc_engine::engine::shared::State& s, std::uint64_t) { s.connections.push_back(r.record); });
    const auto copy = publishing_views::copy_model(engine, opc_engine::ConnId{3}, opc_engine::SubId{4}, r.clock());
    ASSERT_TRUE(copy);
    // The server's revised 1000 ms counts, not the requested 250 ms.
    EXPECT_DOUBLE_EQ(publishing_views::effective_interval_ms(*copy), 1000);
    EXPECT_FALSE(publishing_views::copy_model(engine, opc_engine::ConnId{9}, opc_engine::SubId{4}, r.clock()));
    EXPECT_FALSE(publishing_views::copy_model(engine, opc_engine::ConnId{3}, opc_engine::SubId{5}, r.clock()));
}

}  // namespace
