// Which delivered messages wake the window: a scripted broker sends PUBLISHes to a live session
// while the views show some of its topics' rows, the whole connection, or nothing of it. A message
// that changed only a row nobody draws raises no notice; one that reaches past its row (a new topic,
// a change of kind, the Sparkplug picture) does. Every change is noted in the entry's list of
// changed topics, shown or not.
#include "session_rig.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace session_test;
using namespace std::chrono_literals;
using mqtt_core::Publish;

Publish publish(std::string topic, std::string payload, bool retain = false) {
    Publish p;
    p.topic = std::move(topic);
    p.retain = retain;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

std::uint64_t changes(const SessionRig& rig) { return rig.state().changed_topics.noted; }

// Sends one message and runs until the session has taken it in; whether that raised the notice.
bool wakes(SessionRig& rig, const Publish& message) {
    (void)rig.bench->shared->changed.wait_for(0ms);  // what came before is not this message's
    const std::uint64_t before = changes(rig);
    rig.peer.send(message);
    rig.run_until([&] { return changes(rig) > before; }, "the message taken in");
    return rig.bench->shared->changed.wait_for(0ms);
}

shared::ShownConns shown_rows(const std::string& id, std::set<std::string, std::less<>> topics) {
    shared::ShownConns shown;
    shown.emplace(id, shared::ShownParts{true, std::move(topics)});
    return shown;
}

TEST(WakeFilter, AMessageWakesTheWindowOnlyWhenAViewShowsWhatItChanged) {
    SessionRig rig;
    rig.bring_up();
    const std::string id = rig.session().settings.conn_id;
    auto& shared = *rig.bench->shared;
    for (const char* topic : {"plant/a", "plant/b", "plant/c", "spBv1.0/G/NDATA/n"}) ASSERT_TRUE(wakes(rig, publish(topic, "1")));

    shared.set_shown(shown_rows(id, {"plant/a"}));
    const struct {
        const char* what;
        Publish message;
        bool wakes;
    } cases[] = {
        {"a topic whose row is not drawn", publish("plant/b", "2"), false},
        {"again, the same kind of payload", publish("plant/b", "3"), false},
        {"the row drawn", publish("plant/a", "2"), true},
        {"a topic new to the table: the counts move", publish("plant/new", "1"), true},
        {"a payload that became JSON: the JSON count moves", publish("plant/b", R"({"v": 4})"), true},
        {"still JSON", publish("plant/b", R"({"v": 5})"), false},
        {"no longer JSON", publish("plant/b", "6"), true},
        {"now retained: the retained count and the pin", publish("plant/c", "1", true), true},
        {"still retained", publish("plant/c", "2", true), false},
        {"a Sparkplug message: other rows read the Sparkplug picture", publish("spBv1.0/G/NDATA/n", "2"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(wakes(rig, c.message), c.wakes) << c.what;

    shared.set_watched(std::set<std::string, std::less<>>{id});
    EXPECT_TRUE(wakes(rig, publish("plant/b", "7"))) << "a view of the whole connection shows every message";
    shared.set_shown(shown_rows("another", {"plant/b"}));
    EXPECT_FALSE(wakes(rig, publish("plant/b", "8"))) << "only another connection is shown";
    shared.set_watched(std::nullopt);
    EXPECT_TRUE(wakes(rig, publish("plant/b", "9"))) << "no filter: everything counts as shown";

    const ConnState state = rig.state();
    EXPECT_EQ(state.changed_topics.noted, 4u + std::size(cases) + 3u) << "every change noted, shown or not";
    EXPECT_EQ(state.changed_topics.at(state.changed_topics.noted - 1), "plant/b");
    EXPECT_EQ(state.new_topics.added, 5u);
}

// The list of changed topics keeps the last names in a ring of reused strings; the count goes on.
TEST(ChangedTopics, TheRingKeepsTheLastNamesAndCountsEveryChange) {
    ChangedTopics changed;
    const std::size_t total = ChangedTopics::kept + 5;
    for (std::size_t i = 0; i < total; ++i) changed.note("t/" + std::to_string(i));
    EXPECT_EQ(changed.noted, total);
    EXPECT_EQ(changed.ring.size(), ChangedTopics::kept);
    for (const std::uint64_t n : {std::uint64_t{5}, std::uint64_t{total / 2}, std::uint64_t{total - 1}})
        EXPECT_EQ(changed.at(n), "t/" + std::to_string(n));
}

}  // namespace
