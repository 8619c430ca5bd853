// Which delivered messages wake the window: a scripted broker sends PUBLISHes to a live session
// while the views show some of its topics' rows, the whole connection, or nothing of it. A message
// that changed only a row nobody draws raises no notice; one that reaches past its row (a new topic,
// a change of kind, a Sparkplug message that a drawn row of its edge node reads) does. Every change
// is noted in the entry's list of changed topics, shown or not.
#include "session_rig.hpp"

#include <mqtt_engine/sparkplug_wake.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace session_test;
using namespace std::chrono_literals;
using mqtt_core::Publish;
using mqtt_engine::shared::DrawnSenders;
using mqtt_engine::shared::sparkplug_reaches;
namespace sp = mqtt_core::sparkplug;

Publish wake_publish(std::string topic, std::span<const std::uint8_t> payload, bool retain = false) {
    Publish p;
    p.topic = std::move(topic);
    p.retain = retain;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

Publish wake_publish(std::string topic, std::string_view payload, bool retain = false) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
    return wake_publish(std::move(topic), std::span(bytes, payload.size()), retain);
}

// A Sparkplug message on `topic` whose payload the tracker takes in: a seq and no metrics.
Publish sparkplug(std::string topic, std::uint64_t seq) {
    sp::Payload p;
    p.timestamp = 1'700'000'000'000;
    p.seq = seq;
    return wake_publish(std::move(topic), sp::pb::encode_payload(p));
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
    for (const char* topic : {"plant/a", "plant/b", "plant/c", "spBv1.0/G/NDATA/n"}) ASSERT_TRUE(wakes(rig, wake_publish(topic, "1")));

    shared.set_shown(shown_rows(id, {"plant/a"}));
    const struct {
        const char* what;
        Publish message;
        bool wakes;
    } cases[] = {
        {"a topic whose row is not drawn", wake_publish("plant/b", "2"), false},
        {"again, the same kind of payload", wake_publish("plant/b", "3"), false},
        {"the row drawn", wake_publish("plant/a", "2"), true},
        {"a topic new to the table: the counts move", wake_publish("plant/new", "1"), true},
        {"a payload that became JSON: the JSON count moves", wake_publish("plant/b", R"({"v": 4})"), true},
        {"still JSON", wake_publish("plant/b", R"({"v": 5})"), false},
        {"no longer JSON", wake_publish("plant/b", "6"), true},
        {"now retained: the retained count and the pin", wake_publish("plant/c", "1", true), true},
        {"still retained", wake_publish("plant/c", "2", true), false},
        {"a Sparkplug message that no drawn row reads", wake_publish("spBv1.0/G/NDATA/n", "2"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(wakes(rig, c.message), c.wakes) << c.what;

    shared.set_watched(std::set<std::string, std::less<>>{id});
    EXPECT_TRUE(wakes(rig, wake_publish("plant/b", "7"))) << "a view of the whole connection shows every message";
    shared.set_shown(shown_rows("another", {"plant/b"}));
    EXPECT_FALSE(wakes(rig, wake_publish("plant/b", "8"))) << "only another connection is shown";
    shared.set_watched(std::nullopt);
    EXPECT_TRUE(wakes(rig, wake_publish("plant/b", "9"))) << "no filter: everything counts as shown";

    const ConnState state = rig.state();
    EXPECT_EQ(state.changed_topics.noted, 4u + std::size(cases) + 3u) << "every change noted, shown or not";
    EXPECT_EQ(state.changed_topics.at(state.changed_topics.noted - 1), "plant/b");
    EXPECT_EQ(state.new_topics.added, 5u);
}

// A plant of edge nodes e1 (NDATA) and e2 (NDATA, devices d1 and d2), a host's STATE, and a
// command to e3 and data of its device d7 whose payloads did not decode, so that e3 is not known yet
// while its topics are. With only a topics list
// shown, a Sparkplug message wakes the window when a drawn row of its edge node reads what it changed;
// a view of the whole Sparkplug picture is woken by every one.
TEST(WakeFilter, ASparkplugMessageWakesTheWindowOnlyForTheDrawnRowsThatReadIt) {
    SessionRig rig;
    rig.bring_up();
    const std::string id = rig.session().settings.conn_id;
    auto& shared = *rig.bench->shared;
    std::uint64_t seq = 0;  // one numbering across both nodes: each birth starts its node's again
    for (const char* topic : {"spBv1.0/G/NBIRTH/e1", "spBv1.0/G/NDATA/e1", "spBv1.0/G/NBIRTH/e2", "spBv1.0/G/NDATA/e2",
                              "spBv1.0/G/DBIRTH/e2/d1", "spBv1.0/G/DDATA/e2/d1", "spBv1.0/G/DBIRTH/e2/d2"})
        ASSERT_TRUE(wakes(rig, sparkplug(topic, seq++)));
    ASSERT_TRUE(wakes(rig, wake_publish("spBv1.0/STATE/scada", R"({"online": true, "timestamp": 1})")));
    for (const char* topic : {"spBv1.0/G/NCMD/e3", "spBv1.0/G/DDATA/e3/d7"}) ASSERT_TRUE(wakes(rig, wake_publish(topic, "not protobuf")));
    ASSERT_TRUE(wakes(rig, wake_publish("plant/a", "1")));
    ASSERT_EQ(rig.state().sparkplug.nodes.size(), 2u);

    shared.set_shown(shown_rows(id, {"plant/a", "spBv1.0/G/DDATA/e2/d1", "spBv1.0/G/NCMD/e3"}));
    const struct {
        const char* what;
        Publish message;
        bool wakes;
    } cases[] = {
        {"NDATA of a node with no row drawn", sparkplug("spBv1.0/G/NDATA/e1", 2), false},
        {"NBIRTH of a node with no row drawn", sparkplug("spBv1.0/G/NBIRTH/e1", 0), false},
        {"DDATA on the row drawn", sparkplug("spBv1.0/G/DDATA/e2/d1", 7), true},
        {"NDATA of the node of a drawn device row: only the node's own rows read it", sparkplug("spBv1.0/G/NDATA/e2", 8), false},
        {"NBIRTH of the edge node of a drawn row: the row's aliases", sparkplug("spBv1.0/G/NBIRTH/e2", 0), true},
        {"DBIRTH of another device of a drawn row's node: aliases of the node's rows", sparkplug("spBv1.0/G/DBIRTH/e2/d2", 1), true},
        {"a host's STATE", wake_publish("spBv1.0/STATE/scada", R"({"online": false, "timestamp": 2})"), false},
        {"the first message of e3: its drawn command row learns the node", sparkplug("spBv1.0/G/DDATA/e3/d7", 0), true},
        {"e3 known now, and d7's rows are not drawn", sparkplug("spBv1.0/G/DDATA/e3/d7", 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(wakes(rig, c.message), c.wakes) << c.what;

    shared.set_watched(std::set<std::string, std::less<>>{id});
    EXPECT_TRUE(wakes(rig, sparkplug("spBv1.0/G/NDATA/e1", 1))) << "the Sparkplug page shows the whole picture";
    EXPECT_TRUE(wakes(rig, wake_publish("spBv1.0/STATE/scada", R"({"online": true, "timestamp": 3})"))) << "and the hosts";
}

// The rule itself, over the senders of the drawn rows: a data or command message reaches its own
// sender's rows, a birth or a node's death every row of the node, a device's death its own rows.
TEST(SparkplugReach, AMessageReachesTheDrawnRowsOfItsSenderOrOfItsNode) {
    const DrawnSenders drawn = DrawnSenders::of({"plant/a", "spBv1.0/STATE/scada", "spBv1.0/G/DDATA/e1/d1", "spBv1.0/G/NBIRTH/e2"});
    EXPECT_EQ(drawn.nodes, (std::set<std::string, std::less<>>{"G/e1", "G/e2"}));
    EXPECT_EQ(drawn.senders, (std::set<std::string, std::less<>>{"G/e1/d1", "G/e2"}));
    const struct {
        const char* topic;
        bool first_of_node;
        bool reaches;
    } cases[] = {
        {"spBv1.0/G/NBIRTH/e1", false, true},     {"spBv1.0/G/NDEATH/e1", false, true},
        {"spBv1.0/G/DBIRTH/e1/d2", false, true},  {"spBv1.0/G/DDEATH/e1/d2", false, false},
        {"spBv1.0/G/DDEATH/e1/d1", false, true},  {"spBv1.0/G/DDATA/e1/d1", false, true},
        {"spBv1.0/G/DDATA/e1/d2", false, false},  {"spBv1.0/G/DDATA/e1/d2", true, true},
        {"spBv1.0/G/NDATA/e1", false, false},     {"spBv1.0/G/NCMD/e1", false, false},
        {"spBv1.0/G/DCMD/e1/d1", false, true},    {"spBv1.0/G/NDATA/e2", false, true},
        {"spBv1.0/G/DDATA/e2/d9", false, false},  {"spBv1.0/G/DDEATH/e2/d9", false, false},
        {"spBv1.0/G/NBIRTH/e3", false, false},    {"spBv1.0/G/NDATA/e3", true, false},
        {"spBv1.0/H/NBIRTH/e1", false, false},    {"spBv1.0/H/DDATA/e1/d1", false, false},
        {"spBv1.0/STATE/scada", false, false},
    };
    for (const auto& c : cases) {
        const auto topic = sp::SparkplugTopic::parse(c.topic);
        ASSERT_TRUE(topic) << c.topic;
        EXPECT_EQ(sparkplug_reaches(*topic, c.first_of_node, drawn), c.reaches) << c.topic << (c.first_of_node ? " (first of its node)" : "");
    }
    const auto birth = sp::SparkplugTopic::parse("spBv1.0/G/NBIRTH/e1");
    EXPECT_FALSE(sparkplug_reaches(*birth, true, DrawnSenders::of({"plant/a", "spBv1.0/STATE/scada"}))) << "no Sparkplug row drawn";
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
