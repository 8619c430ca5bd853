// Subscriptions a closed session leaves behind: deleted with it when it asks, else kept, counting
// down their lifetime, until another session takes them by a transfer or the lifetime runs out.
#include "subscription_fixture.hpp"

namespace {

using namespace ua_test;

// Moves the subscription to `taker`; the transfer's one result.
std::uint32_t transfer(Engine& e, std::uint32_t sub, const NodeId& taker = other_session) {
    wire::TransferSubscriptionsRequest r;
    r.subscription_ids = {sub};
    r.send_initial_values = true;
    const auto response = e.engine.transfer_subscriptions(taker, r, [](const NodeId&) { return true; });
    return response.results.size() == 1 ? response.results[0].status_code : status::Bad_InternalError;
}

TEST(SubscriptionKeep, AClosedSessionKeepsItsSubscriptionsOnlyWhenItDoesNotDeleteThem) {
    struct Case {
        bool delete_subscriptions;
        std::uint32_t transferred;
    };
    for (const Case c : {Case{true, status::Bad_SubscriptionIdInvalid}, Case{false, status::Good}}) {
        Engine e;
        const std::uint32_t sub = e.subscribe();
        e.monitor_value(sub, 100, 1);
        e.engine.session_closed(session, c.delete_subscriptions);
        EXPECT_EQ(e.engine.subscription_count(), c.delete_subscriptions ? 0u : 1u) << c.delete_subscriptions;
        EXPECT_EQ(transfer(e, sub), c.transferred) << c.delete_subscriptions;
        EXPECT_FALSE(e.engine.has_session(session)) << "the closed session is forgotten with its last subscription";
        if (c.delete_subscriptions) continue;
        // The item samples on for its new owner.
        e.set(4.5);
        e.publish({}, other_session);
        e.run_to(300);
        const auto answers = e.responses();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].subscription_id, sub);
        const auto values = values_of(answers[0].notification_message);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(number(values[0]), 4.5);
    }
}

TEST(SubscriptionKeep, AKeptSubscriptionEndsWhenItsLifetimeRunsOutBeforeATransfer) {
    Engine e;
    // 250 ms cycles, a lifetime of 30 of them: 7.5 s without a request.
    const std::uint32_t sub = e.subscribe(250, 10, 30);
    e.engine.session_closed(session, false);
    e.run_to(7'000);
    EXPECT_EQ(e.engine.subscription_count(), 1u) << "kept while its lifetime lasts";
    e.run_to(7'500);
    EXPECT_EQ(e.engine.subscription_count(), 0u);
    EXPECT_FALSE(e.engine.has_session(session));
    EXPECT_EQ(transfer(e, sub), status::Bad_SubscriptionIdInvalid);
    EXPECT_TRUE(e.responses().empty()) << "nobody is told of its end";
}

TEST(SubscriptionKeep, ATransferTakesItWithTheLifetimeRestarted) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250, 10, 30);
    e.engine.session_closed(session, false);
    e.run_to(7'000);
    ASSERT_EQ(transfer(e, sub), status::Good);
    e.run_to(14'000);
    EXPECT_NE(e.engine.find(sub), nullptr) << "a transfer counts as a request";
    EXPECT_EQ(e.engine.subscriptions_of(other_session), std::vector<std::uint32_t>{sub});
}

}  // namespace
