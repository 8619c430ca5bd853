// What the window shows, as the engine keeps it: the focus record's wake decision, and the
// repaint requests of data changes, which only a subscription in focus asks for: in the delivery
// itself and through the whole engine with a subscription on the bench server.
#include "bench_fixture.hpp"
#include "engine_road.hpp"

#include <opc_engine/engine/focus.hpp>
#include <opc_engine/engine/sub/delivery.hpp>

#include <asio/post.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace opc_engine_test {
namespace {

using namespace opc_engine;
using namespace std::chrono_literals;
using namespace opc_engine::engine;
using opc_engine::engine::shared::FocusRecord;

// Checks at three levels that only what is in view leads to a repaint. The first tests hand sets
// of shown ids to a FocusRecord and watch its return value, waker and changed flag. The next calls
// publish::deliver on a hand-built shared state and looks at the change notice. The last runs a
// whole engine against a bench server on its own thread and counts repaint requests arriving
// through a channel. Notices and flags are used up when read, so the tests clear old ones before
// the step they measure.
struct Parts {
    // The defaults let a table row name only the leading sets: {{SubId{5}}} is one subscription
    // with no trace and no alarms, and {} is nothing in view.
    Parts(std::vector<SubId> s = {}, std::vector<ConnId> t = {}, std::vector<ConnId> a = {})
        : subscriptions(std::move(s)), trace(std::move(t)), alarms(std::move(a)) {}
    std::vector<SubId> subscriptions;
    std::vector<ConnId> trace;
    std::vector<ConnId> alarms;
};

bool hand_over(FocusRecord& record, const Parts& p) { return record.hand_over(p.subscriptions, p.trace, p.alarms); }

// A row describes one transition: the sets already handed over, the sets that follow, and whether
// that step must wake.
struct HandOverCase {
    const char* what;
    Parts before;
    Parts next;
    bool wakes;
};

TEST(FocusRecord, WakesOnlyForWhatCameIntoView) {
    // Only an id that is new to its own set wakes. Going from {5, 7} to {7} adds nothing and stays
    // quiet, while {5} to {7} wakes although the count is unchanged. The sets are compared
    // separately, so connection 2 moving from alarms to traffic wakes even though it was already
    // in view.
    const std::vector<HandOverCase> cases{
        {"a first subscription", {}, {{SubId{5}}}, true},
        {"another subscription", {{SubId{5}}}, {{SubId{7}}}, true},
        {"one more beside the shown one", {{SubId{5}}}, {{SubId{5}, SubId{7}}}, true},
        {"fewer subscriptions", {{SubId{5}, SubId{7}}}, {{SubId{7}}}, false},
        {"nothing any more", {{SubId{5}}, {ConnId{1}}, {ConnId{1}}}, {}, false},
        {"the same again", {{SubId{5}}, {ConnId{1}}}, {{SubId{5}}, {ConnId{1}}}, false},
        {"a connection's traffic", {{SubId{5}}}, {{SubId{5}}, {ConnId{2}}}, true},
        {"a connection's alarms", {{}, {ConnId{2}}}, {{}, {}, {ConnId{2}}}, true},
        {"traffic moved to alarms of the same connection", {{}, {}, {ConnId{2}}}, {{}, {ConnId{2}}}, true},
    };
    for (const auto& c : cases) {
        FocusRecord record;
        int wakes = 0;
        // The starting sets are handed over before a waker is installed, and their flag is taken,
        // so the counter and flag below reflect the second hand-over alone.
        hand_over(record, c.before);
        (void)record.take_changed();
        record.set_waker([&] { ++wakes; });
        // One decision is visible in three places, which must agree: the return value here, the
        // waker's call count and the flag.
        EXPECT_EQ(hand_over(record, c.next), c.wakes) << c.what;
        EXPECT_EQ(wakes, c.wakes ? 1 : 0) << c.what;
        EXPECT_EQ(record.take_changed(), c.wakes) << c.what;
        // Taking the flag clears it, so a second take without another hand-over must give false
        // even in the rows that woke.
        EXPECT_FALSE(record.take_changed()) << "the flag is taken once: " << c.what;
        // The record holds the new sets whole, whether or not it woke.
        for (const auto sub : {SubId{5}, SubId{7}})
            EXPECT_EQ(record.shows_subscription(sub), std::ranges::count(c.next.subscriptions, sub) > 0) << c.what;
        // Ids that have left must be forgotten as well, so both connections are asked about in
        // each row, including those where neither is shown.
        for (const auto conn : {ConnId{1}, ConnId{2}}) {
            EXPECT_EQ(record.shows_traffic(conn), std::ranges::count(c.next.trace, conn) > 0) << c.what;
            EXPECT_EQ(record.shows_alarms(conn), std::ranges::count(c.next.alarms, conn) > 0) << c.what;
        }
    }
}

// A missing waker must neither fail nor lose the change: the decision is still returned, and the
// flag keeps it for whoever takes it later.
TEST(FocusRecord, AHandOverWithoutAWakerOnlySetsTheFlag) {
    FocusRecord record;
    EXPECT_TRUE(hand_over(record, {{SubId{3}}}));
    EXPECT_TRUE(record.take_changed());
}

// A data change is stored whether or not it is shown; only a shown one, or a change of the
// subscription's status, asks the window for a repaint.
TEST(FocusedDelivery, OnlyAShownSubscriptionOrAStatusChangeWakesTheWindow) {
    constexpr ConnId conn{1};
    constexpr SubId sub{3};
    constexpr ItemHandle item{10};
    shared::Shared shared;
    // Builds the smallest state a delivery can land in: one connection with one subscription
    // holding one item, under the ids used by the cases.
    shared.write([&](shared::State& s, std::uint64_t version) {
        shared::ConnRecord record;
        record.conn = conn;
        shared::SubState subscription;
        subscription.sub = sub;
        subscription.items.push_back(shared::ItemState::make({item, opc_core::NodeId{1, item.value}, {}, 100, 1}, "x", version));
        // Comes after the item is added and before the subscription is moved away, since an index
        // built earlier could not include the item.
        subscription.rebuild_index();
        record.subs.subscriptions.push_back(std::move(subscription));
        s.connections.push_back(std::move(record));
    });
    struct Case {
        const char* what;
        std::vector<SubId> shown;
        std::optional<std::uint32_t> status_change;
        bool wakes;
    };
    // The second and third rows differ only in which subscription is shown, so waking depends on
    // the matching id and not on something being in focus. The last row shows nothing and still
    // wakes, because of its status change.
    const std::vector<Case> cases{
        {"not shown", {}, std::nullopt, false},
        {"another subscription shown", {SubId{4}}, std::nullopt, false},
        {"shown", {sub}, std::nullopt, true},
        {"a status change of a subscription not shown", {}, 0x800A0000u, true},
    };
    // Serves as both the number of deliveries so far and the next sample's value, so the samples
    // run 0, 1, 2, 3 and no two are equal.
    std::uint64_t updates = 0;
    for (const auto& c : cases) {
        shared.focus.hand_over(c.shown, {}, {});
        // A wait of zero takes any notice left by the setup, the hand-over or the previous case.
        // Without it the check after the delivery could see an old notice and pass or fail
        // wrongly.
        shared.changed.wait_for(0ms);
        const auto version = shared.read([](const shared::State& s) { return s.version; });
        publish::PublishedMessage message;
        opc_core::DataValue value;
        value.value = opc_core::Value{opc_core::Variant{double(updates)}};
        message.values.push_back({item, value});
        message.status_change = c.status_change;
        publish::deliver(shared, conn, sub, message, std::chrono::seconds(60), publish::DeliveryClock::now());
        ++updates;
        EXPECT_EQ(shared.changed.wait_for(0ms), c.wakes) << c.what;
        shared.read([&](const shared::State& s) {
            EXPECT_GT(s.version, version) << "the next frame sees it: " << c.what;
            // The state is kept across the cases, so the expected count is 1, 2, 3 and then 4,
            // including the deliveries that woke nobody.
            EXPECT_EQ(s.connection(conn)->subs.subscription(sub)->item(item)->update_count, updates) << c.what;
        });
    }
}

// The engine on a subscription of the bench server, started the way the plug-in starts it, with
// its repaint requests counted.
class FocusOnTheBench : public EngineRoad {
protected:
    void SetUp() override {
        auto options = sim_test::test_options();
        options.run_tasks = true;
        options.clock = {};
        bench_ = std::make_unique<sim_test::Bench>(options);
        server_ = std::thread([this] { bench_->io.run(); });
        StartInputs inputs;
        inputs.pki_root = pki_root();
        // Each repaint request becomes one message in the channel, so the test thread can count
        // requests made elsewhere without sharing a counter.
        inputs.repaint = [tx = repaints_.first] { tx.send(1); };
        auto handle = EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(handle) << handle.error();
        engine_.emplace(std::move(*handle));
    }
    // The engine goes first, while the server is still running to answer it. The stop is posted so
    // that it runs on the server's own thread, and the join must follow before the members are
    // destroyed, because destroying a joinable std::thread ends the program. Without a bench there
    // is no thread to join.
    void TearDown() override {
        engine_.reset();
        if (!bench_) return;
        asio::post(bench_->io, [this] { bench_->run->stop(); });
        server_.join();
    }

    // Gives the count of the first item only, or 0 while the subscription or its items are not
    // there yet. The connection's record must already exist.
    std::uint64_t updates(ConnId conn, SubId sub) const {
        return engine_->shared()->read([&](const State& s) {
            const auto* subscription = s.connection(conn)->subs.subscription(sub);
            return subscription && !subscription->items.empty() ? subscription->items[0].update_count : 0;
        });
    }
    // Polls: waiting on the change notice would take the notices the repaint loop waits for.
    bool wait_updates(ConnId conn, SubId sub, std::uint64_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (updates(conn, sub) < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Reads the count once more, so values that arrived just as the deadline passed still
        // count as success.
        return updates(conn, sub) >= count;
    }
    // Takes what is queued and returns at once, so the result covers requests made up to this
    // moment.
    int drain_repaints() {
        int n = 0;
        while (repaints_.second.try_recv()) ++n;
        return n;
    }

    std::unique_ptr<sim_test::Bench> bench_;
    std::thread server_;
    std::pair<hvx_core::Sender<int>, hvx_core::Receiver<int>> repaints_ = hvx_core::channel<int>();
};

TEST_F(FocusOnTheBench, ASubscriptionAsksForRepaintsOnlyOnceItIsShown) {
    const ConnId conn = engine_->next_conn_id();
    ConnectionProfile profile;
    profile.endpoint_url = bench_->run->url();
    engine_->send(Connect{conn, profile});
    ASSERT_TRUE(wait_for([&](const State& s) {
        const auto* r = s.connection(conn);
        // Failed ends the wait too, so a refused connection is reported by the check for Connected
        // instead of running into the timeout here.
        return r && (r->state == ConnState::AwaitingTrust || r->state == ConnState::Connected || r->state == ConnState::Failed);
    }));
    if (record(conn).state == ConnState::AwaitingTrust) engine_->send(TrustCertificate{conn, false});
    ASSERT_TRUE(wait_state(conn, ConnState::Connected));

    // The server's clock changes with every sample.
    const opc_core::NodeId current_time{0, std::uint32_t{2258}};
    std::vector<ItemRequest> items;
    // All five items watch the same node under different handles, so the subscription carries
    // several values although the counting looks at the first.
    for (int i = 0; i < 5; ++i) items.push_back({engine_->next_item_handle(), current_time, std::nullopt, 100, 1});
    const SubId sub = engine_->create_subscription(conn, items, 100);
    // Values flow; the repaints of the connect and the subscription's creation are behind us.
    ASSERT_TRUE(wait_updates(conn, sub, 3));
    const auto settled = updates(conn, sub);
    // Two further updates must arrive before the drain, which gives late requests from the set-up
    // time to reach the channel and be discarded.
    ASSERT_TRUE(wait_updates(conn, sub, settled + 2));
    drain_repaints();

    const auto unshown = updates(conn, sub);
    // The silence is measured over real traffic: with a count of 7, the check on the channel waits
    // until at least 12. A quiet channel without new values would prove nothing.
    ASSERT_TRUE(wait_updates(conn, sub, unshown + 5)) << "values are stored while not shown";
    EXPECT_EQ(drain_repaints(), 0) << "no repaint for a subscription no view shows";

    const SubId shown[] = {sub};
    // The subscription was in no set before, so this hand-over must report something new in view.
    EXPECT_TRUE(engine_->shared()->focus.hand_over(shown, {}, {}));
    const auto focused = updates(conn, sub);
    EXPECT_TRUE(repaints_.second.recv_for(std::chrono::seconds(30))) << "a shown subscription's change asks for a frame";
    // A higher count than the one read after the hand-over shows that a new value was stored by
    // the time the request was received.
    EXPECT_GT(updates(conn, sub), focused);
}

}  // namespace
}  // namespace opc_engine_test
