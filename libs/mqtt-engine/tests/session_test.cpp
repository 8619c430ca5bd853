// The session record's bookkeeping in the connection's shared entry: subscriptions and their
// identifiers, refused requests, the status and its last failure, and the end of pending publishes.
#include <mqtt_engine/session.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_engine;
using mqtt_core::QoS;
using mqtt_engine::session::Session;
using mqtt_engine::shared::State;

// Gives each test a Session bound to a fresh shared entry and calls its methods directly, without
// running the session task. The member order matters: session is initialised by make(), which
// reads shared and limits, so both must be declared before it.
struct SessionFixture : testing::Test {
    std::shared_ptr<shared::EngineShared> shared = std::make_shared<shared::EngineShared>();
    std::shared_ptr<const EngineLimits> limits = std::make_shared<const EngineLimits>();
    Session session = make();

    Session make() {
        std::uint64_t generation = 0;
        shared->write([&](State& s) {
            ConnState c;
            c.conn_id = "a";
            // Each call takes a new generation, which the session keeps and change_conn is given
            // along with the id. A second make() in one test adds another entry under the same id
            // "a".
            c.generation = generation = ++s.last_generation;
            // Small enough for the refused requests test to overflow it with four records.
            c.max_requests = 3;
            s.conns.push_back(std::move(c));
        });
        SessionSettings settings;
        settings.conn_id = "a";
        auto [tx, rx] = hvx_core::channel<SessionCommand>();
        return Session(std::move(settings), generation, shared, limits, std::move(rx));
    }
    // Returns a copy, so a test must call it again to see later changes.
    ConnState entry() const {
        return shared->read([](const State& s) { return *s.find("a"); });
    }
    static SubRequest sub(std::string filter, std::optional<std::uint32_t> id = std::nullopt,
                          QoS qos = QoS::AtMostOnce) {
        return SubRequest{id, std::move(filter), {qos, false, false, 0}};
    }
};

TEST_F(SessionFixture, SubscriptionIdentifiersAndResubscribing) {
    session.add_subscription(sub("a/#"));
    session.add_subscription(sub("b/#"));
    // Brings its own identifier 7 while the next free one is 3. The counter jumps to 8, which
    // "d/#" then takes, leaving 9.
    session.add_subscription(sub("c/#", 7));
    session.add_subscription(sub("d/#"));
    ASSERT_EQ(session.subs.size(), 4u);
    EXPECT_EQ(session.subs[0].id, 1u);
    EXPECT_EQ(session.subs[1].id, 2u);
    EXPECT_EQ(session.subs[2].id, 7u);
    EXPECT_EQ(session.subs[3].id, 8u) << "an own identifier moves the next free one past it";

    // Moves the state on first, so that the not_sent expected below has to come from adding the
    // filter again.
    shared->change_conn("a", session.generation, [](ConnState& c) { c.subscriptions[0].state = 2; });
    session.add_subscription(sub("a/#", std::nullopt, QoS::ExactlyOnce));
    const auto c = entry();
    ASSERT_EQ(c.subscriptions.size(), 4u);
    EXPECT_EQ(c.subscriptions[0].filter, "a/#") << "it keeps its place";
    EXPECT_EQ(c.subscriptions[0].id, 1u) << "and its identifier";
    EXPECT_EQ(c.subscriptions[0].opts.qos, QoS::ExactlyOnce);
    EXPECT_EQ(c.subscriptions[0].state, SubscriptionItem::not_sent);
    EXPECT_EQ(session.next_sub_id, 9u);

    Session last = make();
    // This is the largest 32-bit value: stepping past it would wrap the counter to 0, so it has to
    // stay where it is.
    last.add_subscription(sub("x", 4'294'967'295u));
    EXPECT_EQ(last.next_sub_id, 4'294'967'295u);
}

TEST_F(SessionFixture, RemovingASubscriptionMovesThePendingSubacksBehindIt) {
    for (const char* f : {"A", "B", "C"}) session.add_subscription(sub(f));
    // Maps a packet identifier to an index in subs: A is 0, B is 1, C is 2. Removing B erases
    // entry 11 and lowers entry 10 from 2 to 1; a stale index would credit C's answer to the wrong
    // place or run past the end.
    session.pending_subacks = {{10, 2}, {11, 1}};  // SUBSCRIBEs for C and B unanswered
    const auto version = shared->read([](const State& s) { return s.version; });

    session.remove_subscription("nope");
    EXPECT_EQ(shared->read([](const State& s) { return s.version; }), version) << "nothing changes";

    session.remove_subscription("B");
    EXPECT_EQ(session.pending_subacks, (std::map<std::uint16_t, std::size_t>{{10, 1}})) << "C moved up; B's answer matches nothing";
    const auto c = entry();
    ASSERT_EQ(c.subscriptions.size(), 2u);
    EXPECT_EQ(c.subscriptions[1].filter, "C");
}

TEST_F(SessionFixture, RefusedRequestsAreBoundedAndNeedAnId) {
    const Outgoing msg{"t", {1, 2, 3}, QoS::AtLeastOnce, true, {}};
    // Without a request id there is no record to keep, so the list stays empty and the loop below
    // starts from zero.
    session.note_refused(std::nullopt, msg, "ignored");
    EXPECT_TRUE(entry().requests.empty());
    // The entry holds three records, so the fourth pushes out request 1 and leaves 2, 3 and 4.
    for (std::uint64_t r = 1; r <= 4; ++r) session.note_refused(r, msg, "not connected: nothing was sent");
    const auto c = entry();
    ASSERT_EQ(c.requests.size(), 3u) << "the oldest went first";
    EXPECT_EQ(c.requests.front().request, 2u);
    EXPECT_EQ(c.requests.back().payload_len, 3u);
    EXPECT_EQ(c.requests.back().qos, QoS::AtLeastOnce);
    EXPECT_TRUE(c.requests.back().retain);
    // The text alternative of the variant marks a request that ended, with its reason. The outer
    // parentheses keep the comma between the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(c.requests.back().status, (std::variant<RequestStage, std::string>("not connected: nothing was sent")));
}

TEST_F(SessionFixture, StatusKeepsTheLastFailureUntilUp) {
    session.set_status(SessionStatus{SessionStatus::Reconnecting{1, 10}}, failures::broker_closed());
    // Passing no failure leaves the stored one alone; of the calls made here, only mark_up clears
    // it.
    session.set_status(SessionStatus{SessionStatus::Connecting{}}, std::nullopt);
    auto c = entry();
    EXPECT_EQ(c.status, SessionStatus{SessionStatus::Connecting{}});
    ASSERT_TRUE(c.last_failure) << "Connecting still shows why the last session ended";
    EXPECT_EQ(c.last_failure->text, "the broker closed the connection");
    EXPECT_GT(c.status_since_ms, 0u);

    session.mark_up(Negotiated{}, false);
    // The flag tells a session up again from a first one, so these two calls together count one
    // reconnect.
    session.mark_up(Negotiated{}, true);
    c = entry();
    EXPECT_EQ(c.status, SessionStatus{SessionStatus::Up{}});
    EXPECT_FALSE(c.last_failure);
    EXPECT_TRUE(c.up_since_ms && c.negotiated);
    EXPECT_EQ(c.reconnects, 1u) << "only a session up again counts";
}

TEST_F(SessionFixture, FailPendingEndsQueuedAndInflightRequests) {
    session.note_refused(1, Outgoing{}, "x");  // records with ids 1 and 2 stand in for accepted requests
    session.note_refused(2, Outgoing{}, "x");
    // The key 5 is the packet identifier, and the 1 inside is the request whose record must be
    // ended.
    session.inflight[5] = session::InflightPublish{1, {}, MonoClock::now(), 0};
    session.queue.push_back(session::QueuedPublish{2, {}});
    // A queued publish without a request id has no record to update, yet it must leave the queue
    // like the others.
    session.queue.push_back(session::QueuedPublish{std::nullopt, {}});
    // Sets the counters to match the one in-flight and two queued publishes above, so the zeros
    // checked at the end can only come from fail_pending.
    shared->change_conn("a", session.generation, [](ConnState& c) {
        c.in_flight = 1;
        c.queued = 2;
    });
    session.fail_pending("disconnected");
    EXPECT_TRUE(session.inflight.empty() && session.queue.empty());
    const auto c = entry();
    // Both records started with the status "x", so the new text shows that the in-flight and the
    // queued request were each reached. The reason passed in becomes the start of that text.
    for (const auto& r : c.requests)
        EXPECT_EQ(r.status, (std::variant<RequestStage, std::string>("disconnected before the broker acknowledged it")));
    EXPECT_EQ(c.in_flight, 0u);
    EXPECT_EQ(c.queued, 0u);
}

}  // namespace
