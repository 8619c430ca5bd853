// The shared state's rules: the bounded event log, when a change raises the notice, the generation
// that keeps a session to its own entry, subscription matching and the recordings table.
#include <mqtt_engine/shared.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using namespace mqtt_engine;
using mqtt_engine::shared::EngineShared;
using mqtt_engine::shared::State;

// Adds an entry as StartSession does and returns its generation.
std::uint64_t add_conn(EngineShared& shared, const std::string& id) {
    // Set inside the lambda and returned after it; change_conn needs this number together with the
    // id to reach the entry.
    std::uint64_t generation = 0;
    shared.write([&](State& s) {
        ConnState c;
        c.conn_id = id;
        // The counter is raised before use, so no two calls on one EngineShared return the same
        // number, even for the same id. That makes an earlier holder of the id recognisable as
        // stale.
        c.generation = generation = ++s.last_generation;
        // An id already in the list has its entry overwritten instead of a second one appended, so
        // lookups by id stay unambiguous.
        if (ConnState* existing = s.find(id)) *existing = std::move(c);
        else s.conns.push_back(std::move(c));
    });
    return generation;
}

// Polls without blocking and takes the pending notice with it: a second call returns false until
// something raises the notice again. The tests below rely on this to separate one step's notice
// from the next.
bool notified(EngineShared& shared) { return shared.changed.wait_for(0ms); }

TEST(EngineShared, TheLogKeepsTheLast200Lines) {
    EngineShared shared;
    for (int i = 1; i <= 201; ++i) shared.log(i % 2 ? std::optional<std::string>("a") : std::nullopt, std::to_string(i));
    shared.read([](const State& s) {
        ASSERT_EQ(s.log.size(), 200u);
        EXPECT_EQ(s.log.front().text, "2") << "the 201st line dropped the first";
        EXPECT_EQ(s.log.back().text, "201");
        EXPECT_EQ(s.log.back().conn, std::optional<std::string>("a"));
        // The version counts all 201 writes, not the 200 lines that were kept.
        EXPECT_EQ(s.version, 201u);
    });
    EXPECT_TRUE(notified(shared));
}

TEST(EngineShared, RoutineChangesNotifyOnlyForWatchedConnectionsAndStatusChangesAlways) {
    EngineShared shared;
    const auto a = add_conn(shared, "a");
    const auto b = add_conn(shared, "b");
    // Both additions raised the notice, yet one check clears it: pending notices merge rather than
    // queue. Without this check the EXPECT_FALSE for b further down would see the leftover.
    ASSERT_TRUE(notified(shared));
    shared.set_watched(std::set<std::string, std::less<>>{"a"});

    // The return value says that the entry was found and changed, not that anyone was notified:
    // here it is true while no notice follows.
    EXPECT_TRUE(shared.change_conn("b", b, [](ConnState& c) { c.in_flight = 3; }));
    EXPECT_FALSE(notified(shared)) << "b is not shown";
    EXPECT_TRUE(shared.change_conn("a", a, [](ConnState& c) { c.in_flight = 1; }));
    EXPECT_TRUE(notified(shared)) << "a is shown";

    // The rows run in order on the same entry, each against the state the previous row left. Rows
    // two and three therefore differ just in the second field of Reconnecting, 5 and then 6, which
    // shows that this alone counts as a status change.
    const std::pair<const char*, std::function<void(ConnState&)>> summary_changes[] = {
        {"status", [](ConnState& c) { c.status = SessionStatus{SessionStatus::Up{}}; }},
        {"reconnect attempt", [](ConnState& c) { c.status = SessionStatus{SessionStatus::Reconnecting{1, 5}}; }},
        {"next attempt time", [](ConnState& c) { c.status = SessionStatus{SessionStatus::Reconnecting{1, 6}}; }},
        {"last failure", [](ConnState& c) { c.last_failure = failures::broker_closed(); }},
        {"last disconnect", [](ConnState& c) { c.last_disconnect = LastDisconnect{0x8B, "Server shutting down", {}, 1}; }},
    };
    for (const auto& [what, change] : summary_changes) {
        EXPECT_TRUE(shared.change_conn("b", b, change));
        EXPECT_TRUE(notified(shared)) << what << " of an unshown connection";
    }
    // The table above already gave b a last failure. Replacing it with a different one keeps the
    // field filled, so for an unwatched connection this is a routine change.
    EXPECT_TRUE(shared.change_conn("b", b, [](ConnState& c) { c.last_failure = failures::no_connack(5); }));
    EXPECT_FALSE(notified(shared)) << "another failure: the presence did not change";

    // No set at all differs from an empty set: it switches the filter off.
    shared.set_watched(std::nullopt);
    EXPECT_TRUE(shared.change_conn("b", b, [](ConnState& c) { c.queued = 2; }));
    EXPECT_TRUE(notified(shared)) << "no watched set: every connection counts as shown";
    // Two additions and nine successful change_conn calls make 11. Silent changes count as well,
    // while the two set_watched calls do not.
    shared.read([](const State& s) { EXPECT_EQ(s.version, 11u); });
}

TEST(EngineShared, ASessionWritesOnlyIntoTheEntryOfItsGeneration) {
    EngineShared shared;
    const auto old_generation = add_conn(shared, "a");
    const auto new_generation = add_conn(shared, "a");  // connected again: a fresh entry in place
    ASSERT_NE(old_generation, new_generation);
    ASSERT_TRUE(notified(shared));
    // Taken after both additions, so that the refused write below can be shown to leave the
    // version alone.
    const auto version = shared.read([](const State& s) { return s.version; });

    // A status change would raise the notice even for an unwatched connection, so the silence
    // checked next means that the callback's changes never reached the entry.
    EXPECT_FALSE(shared.change_conn("a", old_generation, [](ConnState& c) {
        c.status = SessionStatus{SessionStatus::Failed{}};
        c.packet_seq = 99;
    }));
    EXPECT_FALSE(notified(shared)) << "a stale write notifies nobody";
    shared.read([&](const State& s) {
        ASSERT_EQ(s.conns.size(), 1u);
        EXPECT_EQ(s.conns[0].status, SessionStatus{}) << "the new entry is untouched";
        EXPECT_EQ(s.conns[0].packet_seq, 0u);
        EXPECT_EQ(s.version, version);
    });
    EXPECT_TRUE(shared.change_conn("a", new_generation, [](ConnState& c) { c.packet_seq = 1; }));
    // An unknown id is refused before the callback runs; the callback fails the test if it is ever
    // called.
    EXPECT_FALSE(shared.change_conn("gone", 1, [](ConnState&) { ADD_FAILURE() << "no entry, no change"; }));
}

TEST(EngineShared, MatchingSubscriptions) {
    std::vector<SubscriptionItem> items(4);
    items[0].filter = "a/#";
    items[1].filter = "$share/g/a/+";
    items[2].filter = "+/b";
    items[3].filter = "a/#/b";  // not a valid filter: skipped
    const auto matches = matching_subscriptions(items, "a/b");
    // The results are pointers into items, in the order of items, so the vector must outlive them
    // and must not be resized while they are in use.
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0], &items[0]);
    // The share name is left out of the match: "$share/g/a/+" is compared with the topic as "a/+".
    EXPECT_EQ(matches[1], &items[1]);
    EXPECT_EQ(matches[2], &items[2]);
    EXPECT_TRUE(matching_subscriptions(items, "$SYS/x").empty()) << "$ topics do not match a leading wildcard";
}

// Counts its living instances, which lets the test see the moment the table drops its last
// reference to a feed.
class CountingFeed : public RecordingFeed {
public:
    // The counter is held by reference and must outlive the feed, whose destructor writes to it.
    explicit CountingFeed(int& alive) : alive_(alive) { ++alive_; }
    ~CountingFeed() override { --alive_; }

private:
    int& alive_;
};

TEST(EngineShared, StoppingARecordingKeepsItsLastStatusReadable) {
    EngineShared shared;
    EXPECT_EQ(shared.recording_status("a"), std::nullopt) << "never recorded";
    int feeds = 0;
    auto status = std::make_shared<RecordingStatus>("a", 1'700'000'000'000, "run");
    {
        std::lock_guard lock(shared.recordings_mutex);
        // The temporary pointer leaves the table as the feed's sole owner, while the status is
        // shared with the test, which goes on writing to it as a recording's writer would.
        shared.recordings["a"] = shared::RecordingEntry{std::make_shared<CountingFeed>(feeds), status, std::nullopt};
        // Raised by hand because the entry is put straight into the table; stop_recording lowers
        // it again.
        ++shared.active_recordings;
    }
    status->packets += 3;
    status->state = RecordingState::Recording;

    EXPECT_TRUE(shared.stop_recording("a"));
    EXPECT_EQ(feeds, 0) << "the sending end is let go";
    EXPECT_EQ(shared.active_recordings.load(), 0u);
    // Stopping is not the end state: the call closes the feed and leaves it to the writer to
    // report Complete.
    EXPECT_EQ(status->state.load(), RecordingState::Stopping);
    EXPECT_FALSE(shared.stop_recording("a")) << "nothing left to stop";

    status->state = RecordingState::Complete;  // the writer finished
    // The entry outlives the stop, so the status still shows what was written through the shared
    // pointer before and after it.
    const auto last = shared.recording_status("a");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->conn, "a");
    EXPECT_EQ(last->folder_name, "run");
    EXPECT_EQ(last->packets, 3u);
    EXPECT_EQ(last->started_ms, 1'700'000'000'000);
    EXPECT_EQ(last->state, RecordingState::Complete);
}

}  // namespace
