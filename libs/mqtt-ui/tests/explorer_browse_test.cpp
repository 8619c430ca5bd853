// The explorer's topic tree: the rows a topic list gives (levels, counts, the open rule, "$" levels
// last, the filter keeping ancestors), following a session's new topics without reading the store
// again, a whole store read a batch a frame, a filter narrowed while the user types on, the value
// previews and badges, the topic menu and its actions, and a frame of the Browse
// section against a session that mosquitto fed on loopback.
#include "engine_wait.hpp"

#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/explorer/leaf.hpp>
#include <mqtt_ui/explorer/tree.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_core/packet.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <mqtt_engine_testing/wire_fixture.hpp>

#include <fmt/format.h>

#include <mqtt_ui_testing/arrivals.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace mqtt_ui::proto;
using namespace mqtt_ui::plugin;
namespace browse = mqtt_ui::explorer;
using browse::TopicTree;
using mqtt_ui::plugin::WorkspaceTab;
using mqtt_ui::proto::tab_key;
namespace icons = tessel_ui::icons;
namespace sp = mqtt_core::sparkplug;

// The rows as "path depth open/closed/leaf count".
std::vector<std::string> row_texts(TopicTree& t, const browse::BrowseState& state, std::string_view needle = {}) {
    std::vector<std::string> out;
    for (const auto& r : t.rows(state, "c", needle)) {
        const char* shape = !t.has_children(r.node) ? "leaf" : r.open ? "open" : "closed";
        out.push_back(fmt::format("{} {} {} {}", t.path(r.node), r.depth, shape, t.node(r.node).count));
    }
    return out;
}

TopicTree tree_of(const std::vector<std::string>& topics) {
    TopicTree t;
    for (const auto& topic : topics) t.insert(topic);
    return t;
}

TEST(TopicTree, RowsFromATopicListAsATable) {
    struct Case {
        std::vector<std::string> topics;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases{
        // A topic that is also a level of others is a folder with its own count.
        {{"a/b", "a/c", "a"}, {"a 0 open 3", "a/b 1 leaf 1", "a/c 1 leaf 1"}},
        // "$" levels come last and $SYS starts closed.
        {{"$SYS/broker/version", "plant/x"}, {"plant 0 open 1", "plant/x 1 leaf 1", "$SYS 0 closed 1"}},
        // Levels from depth 3 on start closed, so the fifth level is not listed.
        {{"x/y/z/w/v"}, {"x 0 open 1", "x/y 1 open 1", "x/y/z 2 open 1", "x/y/z/w 3 closed 1"}},
        // The bench broker's storm topics start closed.
        {{"bench/storm/1", "bench/storm/2", "bench/clock"}, {"bench 0 open 3", "bench/clock 1 leaf 1", "bench/storm 1 closed 2"}},
        // A leading slash makes a first level with an empty name.
        {{"/a"}, {" 0 open 1", "/a 1 leaf 1"}},
        // Byte order within a group: a prefix first, upper case before lower case.
        {{"m/b", "m/B", "m/ab", "m/a"}, {"m 0 open 4", "m/B 1 leaf 1", "m/a 1 leaf 1", "m/ab 1 leaf 1", "m/b 1 leaf 1"}},
        // A topic entered twice is counted once.
        {{"d/e", "d/e"}, {"d 0 open 1", "d/e 1 leaf 1"}},
        {{}, {}},
    };
    const browse::BrowseState state;
    for (const Case& c : cases) {
        TopicTree t = tree_of(c.topics);
        EXPECT_EQ(row_texts(t, state), c.rows) << fmt::format("{}", fmt::join(c.topics, ", "));
    }
}

TEST(TopicTree, TheUsersChoicesOpenAndCloseOneConnectionsRows) {
    TopicTree t = tree_of({"x/y/z/w/v", "$SYS/broker/uptime"});
    browse::BrowseState state;
    state.toggle(browse::node_key("c", "x/y/z/w"), false);  // opened
    state.toggle(browse::node_key("c", "$SYS"), false);
    state.toggle(browse::node_key("c", "x/y"), true);       // closed
    state.toggle(browse::node_key("other", "x"), true);     // another connection's key changes nothing here
    EXPECT_EQ(row_texts(t, state), (std::vector<std::string>{"x 0 open 1", "x/y 1 closed 1", "$SYS 0 open 1", "$SYS/broker 1 closed 1"}))
        << "every level whose path starts with $SYS starts closed";
    EXPECT_EQ(state.chosen("c:x/y"), false);
    state.toggle("c:x/y", false);
    EXPECT_EQ(state.chosen("c:x/y"), true);
    EXPECT_FALSE(state.collapsed().contains("c:x/y")) << "a key is in one set only";
    EXPECT_EQ(row_texts(t, state)[2], "x/y/z 2 open 1");
    EXPECT_EQ(row_texts(t, state)[3], "x/y/z/w 3 open 1");
    EXPECT_EQ(row_texts(t, state)[4], "x/y/z/w/v 4 leaf 1");
}

TEST(TopicTree, AFilterKeepsMatchingLevelsWithTheirAncestorsAllOpen) {
    TopicTree t = tree_of({"plant/Room-TEMP/value", "plant/pressure", "lab/a/b/c/temp_probe", "$SYS/Temperature"});
    browse::BrowseState state;
    state.toggle("c:plant", true);  // closed by the user, opened by the filter
    EXPECT_EQ(browse::needle_of("  TEMP "), "temp");
    EXPECT_EQ(row_texts(t, state, browse::needle_of("  TEMP ")),
              (std::vector<std::string>{"lab 0 open 1", "lab/a 1 open 1", "lab/a/b 2 open 1", "lab/a/b/c 3 open 1",
                                        "lab/a/b/c/temp_probe 4 leaf 1", "plant 0 open 2", "plant/Room-TEMP 1 open 1",
                                        "$SYS 0 open 1", "$SYS/Temperature 1 leaf 1"}))
        << "below a matching level only matching levels are listed";
    EXPECT_TRUE(row_texts(t, state, "zzz").empty());
    EXPECT_EQ(row_texts(t, state).front(), "lab 0 open 1") << "without the filter the user's choices hold again";
    EXPECT_EQ(row_texts(t, state)[4], "plant 0 closed 2");
}

// A session record as the engine fills it: each new topic entered and announced.
using mqtt_ui_test::arrive;

TEST(TopicTree, FollowsTheSessionsNewTopicsWithoutReadingTheStoreAgain) {
    mqtt_engine::ConnState s;
    s.generation = 1;
    for (int i = 0; i < 50; ++i) arrive(s, fmt::format("plant/line/{}", i));
    arrive(s, "deep/a/b/c/d");
    TopicTree t;
    const browse::BrowseState state;
    t.follow(s);
    EXPECT_EQ(t.rebuilds(), 1u);
    EXPECT_EQ(t.rows(state, "c", "").size(), 56u);  // plant, line, 50 leaves, deep, a, b, c

    // New messages on known topics and a topic under a closed level: the same rows, new counts.
    arrive(s, "plant/line/3");
    arrive(s, "deep/a/b/c/e");
    t.follow(s);
    EXPECT_EQ(t.rebuilds(), 1u) << "only the announced topics are taken in";
    const auto* before = t.rows(state, "c", "").data();
    EXPECT_EQ(row_texts(t, state)[3], "deep/a/b/c 3 closed 2");
    EXPECT_EQ(t.rows(state, "c", "").data(), before);

    // A topic under an open level shows at once.
    arrive(s, "plant/line/zz");
    t.follow(s);
    EXPECT_EQ(row_texts(t, state).back(), "plant/line/zz 2 leaf 1");
    EXPECT_EQ(row_texts(t, state)[4], "plant 0 open 51");

    // Falling further behind than the session's list reaches, or a new session, reads the store.
    for (std::size_t i = 0; i < mqtt_engine::NewTopics::kept + 1; ++i) arrive(s, fmt::format("storm/{}", i));
    t.follow(s);
    EXPECT_EQ(t.rebuilds(), 2u);
    EXPECT_EQ(t.topic_count(), s.topics.size());
    s.generation = 2;
    t.follow(s);
    EXPECT_EQ(t.rebuilds(), 3u);
    // A store filled by hand, without announcing its topics, is read whole as well.
    s.topics["hand/made"].topic = "hand/made";
    t.follow(s);
    EXPECT_EQ(t.rebuilds(), 4u);
    EXPECT_EQ(t.topic_count(), s.topics.size());
}

// A topic of 1 to `most` levels drawn from `levels`.
std::string random_topic(std::mt19937& random, const std::vector<std::string>& levels, int most) {
    std::string topic;
    const int depth = 1 + int(random() % unsigned(most));
    for (int d = 0; d < depth; ++d) topic += (d ? "/" : "") + levels[random() % levels.size()];
    return topic;
}

TEST(TopicTree, RowsPutInAmongTheKeptOnesEqualAFreshListing) {
    std::mt19937 random(20261227);
    const std::vector<std::string> levels{"a", "b", "$SYS", "bench", "storm", "", "Z", "ab"};
    TopicTree kept;
    browse::BrowseState state;
    state.toggle("c:b/a/a", false);  // a choice deeper than the default
    std::vector<std::string> topics;
    for (int batch = 0; batch < 40; ++batch) {
        for (int i = 0; i < 5; ++i) {
            const std::string topic = random_topic(random, levels, 5);
            topics.push_back(topic);
            kept.insert(topic);
        }
        TopicTree fresh = tree_of(topics);
        ASSERT_EQ(row_texts(kept, state), row_texts(fresh, state)) << "after batch " << batch;
    }
}

// Rows as "path depth open", to compare trees whose nodes were made in another order.
std::vector<std::string> texts_of(const TopicTree& t, const std::vector<TopicTree::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(fmt::format("{} {} {}", t.path(r.node), r.depth, r.open));
    return out;
}

// Topics and the user's choices coming in turn, with a needle or none: the counts a kept tree
// moves give the rows of a tree made at once, and the rows from any row on, asked for in any
// order and after new topics moved the rows before the place asked for last, are that part of
// the whole listing.
TEST(TopicTree, RowsFromAnyRowOnArePartOfTheWholeListing) {
    std::mt19937 random(20261229);
    const std::vector<std::string> levels{"a", "b", "$SYS", "bench", "storm", "", "tA", "ab"};
    const std::vector<std::string> needles{"", "a", "b", "ta", "", "zz"};
    TopicTree kept;
    browse::BrowseState state;
    std::vector<std::string> topics;
    std::vector<TopicTree::Row> part;
    for (int batch = 0; batch < 60; ++batch) {
        if (batch % 3 == 0 && !topics.empty()) {
            // A click on a level of a topic seen, open or closed.
            const std::string& clicked = topics[random() % topics.size()];
            std::size_t end = 0;
            for (std::size_t n = 1 + random() % 3; n > 0 && end != std::string::npos; --n) end = clicked.find('/', end + (end ? 1 : 0));
            state.toggle(browse::node_key("c", clicked.substr(0, end)), random() % 2 == 0);
        }
        const std::string& needle = needles[std::size_t(batch / 2) % needles.size()];  // a needle kept while topics come
        kept.rows_in(random() % (kept.row_count(state, "c", needle) + 1), 3, part);
        for (int i = 0; i < 5; ++i) {
            const std::string topic = random_topic(random, levels, 5);
            topics.push_back(topic);
            kept.insert(topic);
        }
        TopicTree fresh = tree_of(topics);
        const std::vector<std::string> whole = texts_of(fresh, fresh.rows(state, "c", needle));
        ASSERT_EQ(kept.row_count(state, "c", needle), whole.size()) << "after batch " << batch;
        std::vector<std::size_t> firsts(whole.size() + 2);
        std::iota(firsts.begin(), firsts.end(), std::size_t(0));
        std::shuffle(firsts.begin(), firsts.end(), random);
        for (const std::size_t first : firsts) {
            kept.rows_in(first, 3, part);
            const auto from = whole.begin() + std::ptrdiff_t(std::min(first, whole.size()));
            ASSERT_EQ(texts_of(kept, part), std::vector<std::string>(from, from + std::min<std::ptrdiff_t>(3, whole.end() - from)))
                << "rows from " << first << " after batch " << batch << ", needle \"" << needle << "\"";
        }
        ASSERT_EQ(row_texts(kept, state, needle), row_texts(fresh, state, needle)) << "after batch " << batch;
    }
}

// Typed in any case, "STRASSE", "Straße" and "strasse" all find the level "Straße": both sides are
// case-folded, in a tree read whole and for topics that come while the filter is set.
TEST(TopicTree, AFilterFindsLevelsByTheirFoldedCaseInAnyScript) {
    const std::vector<std::string> topics{"halle/Stra\u00dfe/t", "halle/\u00dcberlauf", "halle/\u041d\u0430\u0441\u043e\u0441 1",
                                          "halle/pumpe"};
    const std::vector<std::string> street{"halle 0 open 4", "halle/Stra\u00dfe 1 open 1"};
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases{
        {"strasse", street},
        {" STRASSE ", street},
        {"Stra\u00dfe", street},
        {"\u00fcberlauf", {"halle 0 open 4", "halle/\u00dcberlauf 1 leaf 1"}},
        {"\u041d\u0410\u0421\u041e\u0421", {"halle 0 open 4", "halle/\u041d\u0430\u0441\u043e\u0441 1 1 leaf 1"}},  // НАСОС
        {"strae", {}},
    };
    const browse::BrowseState state;
    for (const Case& c : cases) {
        const std::string needle = browse::needle_of(c.typed);
        TopicTree whole = tree_of(topics);
        EXPECT_EQ(row_texts(whole, state, needle), c.rows) << c.typed;

        mqtt_engine::ConnState s;
        TopicTree following;
        following.follow(s);
        EXPECT_TRUE(row_texts(following, state, needle).empty());
        for (const auto& topic : topics) arrive(s, topic);
        following.follow(s);
        EXPECT_EQ(row_texts(following, state, needle), c.rows) << c.typed << ", the topics came while the filter was set";
    }
}

TEST(TopicTree, ANewMatchUnderAFilterShowsAtOnce) {
    mqtt_engine::ConnState s;
    arrive(s, "plant/pressure");
    TopicTree t;
    const browse::BrowseState state;
    t.follow(s);
    EXPECT_TRUE(row_texts(t, state, "temp").empty());
    arrive(s, "plant/area/temp");
    t.follow(s);
    EXPECT_EQ(row_texts(t, state, "temp"), (std::vector<std::string>{"plant 0 open 2", "plant/area 1 open 1", "plant/area/temp 2 leaf 1"}));
}

TEST(TopicTree, AWholeStoreIsReadABatchAFrameWithTheTopicsAnnouncedMeanwhile) {
    mqtt_engine::ConnState s;
    s.generation = 1;
    for (int i = 0; i < 20; ++i) arrive(s, fmt::format("plant/line-{}/t", i % 4 * 10 + i / 4));
    TopicTree t(6);
    const browse::BrowseState state;
    t.follow(s);
    EXPECT_TRUE(t.filling());
    EXPECT_EQ(t.topic_count(), 6u) << "one batch in the first frame";
    EXPECT_FALSE(t.rows(state, "c", "").empty()) << "what is read so far is drawn";

    // Topics arriving while the store is read: before the walk's position and after it.
    arrive(s, "a/early");
    arrive(s, "zz/late");
    int frames = 1;
    while (t.filling()) {
        t.follow(s);
        ++frames;
        ASSERT_LT(frames, 10);
    }
    EXPECT_EQ(frames, 4) << "22 topics, 6 a frame";
    EXPECT_EQ(t.rebuilds(), 1u);
    EXPECT_EQ(t.topic_count(), s.topics.size());

    TopicTree whole;
    for (const auto& [topic, entry] : s.topics) whole.insert(topic);
    EXPECT_EQ(row_texts(t, state), row_texts(whole, state));
    EXPECT_EQ(row_texts(t, state, "line-1"), row_texts(whole, state, "line-1"));
}

TEST(TopicTree, ATreeReadAgainFreesItsOldNodesABatchAFrame) {
    mqtt_engine::ConnState s;
    s.generation = 1;
    for (int i = 0; i < 20; ++i) arrive(s, fmt::format("plant/line-{}/t", i));
    TopicTree t(6);
    do t.follow(s);
    while (t.filling());
    EXPECT_FALSE(t.freeing());
    ++s.generation;  // a reconnect
    t.follow(s);
    EXPECT_EQ(t.rebuilds(), 2u);
    EXPECT_EQ(t.topic_count(), 6u);
    EXPECT_TRUE(t.freeing());
    int frames = 1;
    while (t.filling() || t.freeing()) {
        t.follow(s);
        ++frames;
        ASSERT_LT(frames, 20);
    }
    EXPECT_EQ(frames, 7) << "42 old nodes, the root among them, 6 a frame";
    TopicTree whole;
    for (const auto& [topic, entry] : s.topics) whole.insert(topic);
    const browse::BrowseState state;
    EXPECT_EQ(row_texts(t, state), row_texts(whole, state));
}

// A needle few levels hold and one most levels hold are counted in two ways; a tree that had the
// needle while its topics came in counted them topic by topic.
TEST(TopicTree, ANeedleGivesTheSameRowsHowFewOrManyLevelsHoldIt) {
    std::vector<std::string> topics;
    for (int i = 0; i < 2000; ++i) topics.push_back(fmt::format("plant/line-{}/cell-{}/t", i % 20, i));
    const browse::BrowseState state;
    for (const std::string needle : {"cell-7", "t"}) {
        TopicTree typed;
        (void)typed.rows(state, "c", needle);
        for (const auto& topic : topics) typed.insert(topic);
        TopicTree fresh = tree_of(topics);
        const auto rows = row_texts(fresh, state, needle);
        EXPECT_EQ(rows, row_texts(typed, state, needle)) << needle;
        if (needle == "cell-7") EXPECT_EQ(rows.size(), 132u) << "plant, its 20 lines, cell-7, 70 to 79 and 700 to 799";
        else EXPECT_EQ(rows.size(), 1u + 20 + 2000 + 2000);
    }
}

TEST(TopicTree, TypingOnNarrowsToTheRowsOfTheWholeNeedle) {
    std::mt19937 random(20261228);
    const std::vector<std::string> levels{"temp", "Temp-1", "tem", "a", "$SYS", "te", "room-temp", "x"};
    std::vector<std::string> topics;
    TopicTree typed;
    browse::BrowseState state;
    state.toggle("c:a", true);  // a choice the filter overrides
    const std::string needle = "temp-1";
    for (std::size_t typed_chars = 1; typed_chars <= needle.size(); ++typed_chars) {
        // New topics between the keystrokes, some of them matches.
        for (int i = 0; i < 8; ++i) {
            const std::string topic = random_topic(random, levels, 4);
            topics.push_back(topic);
            typed.insert(topic);
        }
        const std::string_view part = std::string_view(needle).substr(0, typed_chars);
        TopicTree fresh;
        for (const auto& topic : topics) fresh.insert(topic);
        ASSERT_EQ(row_texts(typed, state, part), row_texts(fresh, state, part)) << "after \"" << part << "\"";
    }
    EXPECT_EQ(row_texts(typed, state), [&] {
        TopicTree fresh;
        for (const auto& topic : topics) fresh.insert(topic);
        return row_texts(fresh, state);
    }()) << "the filter cleared";
}

mqtt_engine::TopicEntry entry_with(std::string_view payload, bool retained = false, bool command = false) {
    mqtt_engine::TopicEntry e;
    e.last.emplace();
    e.last->payload.assign(payload.begin(), payload.end());
    e.count = 1234567;
    e.retained = retained;
    e.retained_command = command;
    return e;
}

mqtt_engine::MetricState metric(std::string name, std::optional<sp::TypedValue> value) {
    mqtt_engine::MetricState m;
    m.name = std::move(name);
    m.current.value = std::move(value);
    return m;
}

TEST(TopicPreview, ValueTextsAsATable) {
    mqtt_engine::SparkplugTracker model;
    auto& node = model.nodes[{"Plant", "edge1"}];
    node.born = true;
    auto& pump = node.devices["pump"];
    pump.device_id = "pump";
    pump.born = true;
    pump.metrics = {metric("speed", sp::TypedValue{sp::TypedValue::Int{1450}}), metric("temp_room", sp::TypedValue{sp::TypedValue::Float{21.46f}})};
    auto& fan = node.devices["fan"];
    fan.device_id = "fan";
    fan.metrics = {metric("rpm", sp::TypedValue{sp::TypedValue::Double{880.04}}), metric("temp_room", std::nullopt)};
    auto& valve = node.devices["valve"];
    valve.device_id = "valve";
    valve.born = true;
    valve.metrics = {metric("open", sp::TypedValue{sp::TypedValue::Boolean{true}})};
    auto& empty = node.devices["empty"];
    empty.born = true;
    auto& silent = node.devices["silent"];
    silent.born = true;
    silent.metrics = {metric("level", std::nullopt)};

    struct Case {
        std::string topic;
        std::optional<std::string> payload;
        browse::Preview preview;
    };
    using browse::PreviewKind;
    const std::vector<Case> cases{
        {"plant/t", R"({"ts": 1, "temp": 21.5})", {"temp 21.5"}},
        {"plant/t", R"({"a": [1], "b": {"c": 1}, "name": "pump 4"})", {"name \"pump 4\""}},
        {"plant/t", R"({"nested": {"x": 1}})", {}},
        {"plant/t", "[1, 2, 3]", {}},
        {"plant/t", "the pump runs at full speed", {"the pump runs "}},  // 14 characters, no ellipsis
        {"plant/t", "Grüße aus Köln am Rhein", {"Grüße aus Köln"}},
        {"plant/t", R"({"description": "a long text"})", {"description \"a \u2026"}},
        {"plant/t", "42", {"42"}},
        {"plant/t", "", {}},
        {"plant/t", std::string("\xff\xfe\x01", 3), {}},
        {"plant/t", std::nullopt, {}},
        {"spBv1.0/Plant/DDATA/edge1/pump", "x", {"21.5"}},       // temp_room, one decimal
        {"spBv1.0/Plant/DDATA/edge1/fan", "x", {}},              // temp_room has no value yet
        {"spBv1.0/Plant/DDATA/edge1/valve", "x", {"true"}},      // the first metric
        {"spBv1.0/Plant/DDATA/edge1/empty", "x", {}},
        {"spBv1.0/Plant/DDATA/edge1/silent", "x", {}},
        {"spBv1.0/Plant/DDATA/edge1/gone", "x", {}},
        {"spBv1.0/Other/DDATA/edge1/pump", "x", {}},
        {"spBv1.0/Plant/DDEATH/edge1/pump", "x", {"DDEATH"}},
        {"spBv1.0/Plant/NDEATH/edge1", "x", {"NDEATH"}},
        {"spBv1.0/Plant/NBIRTH/edge1", "x", {}},
        {"spBv1.0/Plant/DBIRTH/edge1/pump", "x", {}},
        {"spBv1.0/Plant/DCMD/edge1/pump", "x", {}},
        {"spBv1.0/STATE/host", R"({"online": true, "timestamp": 1})", {"online true"}},
    };
    for (const Case& c : cases) {
        const auto e = c.payload ? entry_with(*c.payload) : mqtt_engine::TopicEntry{};
        EXPECT_EQ(browse::value_preview(c.topic, &e, model), c.preview) << c.topic << " " << c.payload.value_or("(none)");
    }
    fan.born = false;
    fan.metrics[1].current.value = sp::TypedValue{sp::TypedValue::Double{19.96}};
    const auto e = entry_with("x");
    EXPECT_EQ(browse::value_preview("spBv1.0/Plant/DDATA/edge1/fan", &e, model), (browse::Preview{"20.0", PreviewKind::DeadDevice}));
}

TEST(TopicPreview, BadgesOfARetainedCommandAndOfAPlainTopic) {
    const mqtt_engine::SparkplugTracker model;
    const auto command = entry_with("reboot", true, true);
    EXPECT_EQ(browse::leaf_badges("site/cmd", &command, model),
              (browse::LeafBadges{browse::Pin::Error, {"reboot", browse::PreviewKind::RetainedCommand}, "1,234,567"}));
    const auto plain = entry_with("7", true, false);
    EXPECT_EQ(browse::leaf_badges("site/level", &plain, model), (browse::LeafBadges{browse::Pin::Muted, {"7"}, "1,234,567"}));
    auto live = entry_with("7");
    live.count = 12;
    EXPECT_EQ(browse::leaf_badges("site/level", &live, model), (browse::LeafBadges{browse::Pin::None, {"7"}, "12"}));
}

std::vector<std::string> labels(const std::vector<browse::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(fmt::format("{}{}{}", e.separator_before ? "| " : "", e.label, e.danger ? " !" : ""));
    return out;
}

TEST(TopicMenu, EntriesByConnectionAndTopicAsATable) {
    struct Case {
        std::string topic;
        bool read_only;
        bool retained;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> base{"Open topic", "Packets on this topic", "Copy topic", "Add tag\u2026"};
    auto with = [&](std::vector<std::string> more) {
        auto all = base;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::vector<Case> cases{
        {"plant/valve", false, false, with({"| Publish to this topic\u2026"})},
        {"plant/valve", false, true, with({"| Publish to this topic\u2026", "Clear retained\u2026 !"})},
        {"plant/valve", true, true, base},
        {"spBv1.0/Plant/NCMD/edge1", false, true, with({"Clear retained\u2026 !"})},
        {"spBv1.0/STATE/host", false, false, base},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(browse::topic_menu(c.topic, c.read_only, c.retained)), c.entries) << c.topic;
    const auto entries = browse::topic_menu("a", false, true);
    EXPECT_EQ(entries[0].icon, icons::rss);
    EXPECT_EQ(entries[1].icon, icons::arrow_left_right);
    EXPECT_EQ(entries[2].icon, icons::copy);
    EXPECT_EQ(entries[3].icon, icons::tag);
    EXPECT_EQ(entries[4].icon, icons::send);
    EXPECT_EQ(entries[5].icon, icons::eraser);
}

TEST(TopicMenu, WhatEachEntryQueues) {
    using browse::MenuAction;
    const auto open = browse::menu_action(MenuAction::OpenTopic, "c", "a/b");
    ASSERT_TRUE(open);
    const auto& o = std::get<action::Open>(*open);
    EXPECT_EQ(o.conn, "c");
    EXPECT_EQ(o.tab, WorkspaceTab::Topics);
    EXPECT_EQ(o.focus, (TabFocus{FocusKind::Topic, 0, "a/b"}));
    const auto packets = std::get<action::Open>(*browse::menu_action(MenuAction::Packets, "c", "a/b"));
    EXPECT_EQ(packets.tab, WorkspaceTab::Packets);
    EXPECT_EQ(packets.focus, (TabFocus{FocusKind::PacketUnfiltered, 0, "a/b"}));
    EXPECT_FALSE(browse::menu_action(MenuAction::CopyTopic, "c", "a/b"));
    const auto tag = std::get<action::TagFromTopic>(*browse::menu_action(MenuAction::AddTag, "c", "a/b"));
    EXPECT_EQ(tag.topic, "a/b");
    const auto publish = std::get<action::PrepareCommand>(*browse::menu_action(MenuAction::Publish, "c", "a/b"));
    EXPECT_EQ(publish.topic, "a/b");
    EXPECT_EQ(publish.payload, std::string()) << "the dialog opens blank, not with the last payload";
    EXPECT_EQ(publish.qos, 0);
    EXPECT_FALSE(publish.retain);
    EXPECT_FALSE(publish.clear);
    const auto clear = std::get<action::PrepareCommand>(*browse::menu_action(MenuAction::ClearRetained, "c", "a/b"));
    EXPECT_FALSE(clear.payload);
    EXPECT_EQ(clear.qos, 1);
    EXPECT_TRUE(clear.retain);
    EXPECT_TRUE(clear.clear);
}

struct LivePanel {
    hvx_test::TempDir dir;
    MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                      mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }}};
    tessel_ui::testing::Harness harness{{.display = {360, 700}}};
    halvex_test::CtxFixture f;

    std::function<void(tessel_ui::Ui&)> panel(std::string id) {
        return [this, id](tessel_ui::Ui& ui) { plugin.browse_panel(f.ctx, id, ui); };
    }
    int vertices(const std::function<void(tessel_ui::Ui&)>& body) {
        harness.frame(body);
        return harness.draw_data()->TotalVtxCount;
    }
};

mqtt_ui::store::Profile profile_for(std::string id, std::uint16_t port, mqtt_ui::store::Safety safety) {
    mqtt_ui::store::Profile p;
    p.id = std::move(id);
    p.name = "Line";
    p.initials = "LN";
    p.site = "bench";
    p.safety = safety;
    p.url = fmt::format("mqtt://127.0.0.1:{}", port);
    p.subs = {{1, "plant/#", 1, false, false, 0, ""}};
    return p;
}

bool have_mosquitto_pub() {
    return wire_test::have_mosquitto() && std::system("command -v mosquitto_pub > /dev/null") == 0;
}

// Three retained messages under plant/ on the broker, and the panel's plug-in connected to it as
// "line" once they have arrived ("idle" is saved beside it, without a session).
::testing::AssertionResult feed(const wire_test::Mosquitto& broker, LivePanel& live) {
    if (!broker.running()) return ::testing::AssertionFailure() << "mosquitto did not start";
    for (const auto& [topic, payload] : std::vector<std::pair<std::string, std::string>>{
             {"plant/line1/temp", R"({"ts": 1, "temp": 21.5})"}, {"plant/line1/state", "running since the morning shift"},
             {"plant/line2/temp", "19"}}) {
        if (wire_test::run_program({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-r", "-q", "1",
                                    "-t", topic, "-m", payload}) != 0)
            return ::testing::AssertionFailure() << "mosquitto_pub failed on " << topic;
    }
    if (!PluginProbe::store(live.plugin).upsert(profile_for("line", broker.port(), mqtt_ui::store::Safety::Bench)) ||
        !PluginProbe::store(live.plugin).upsert(profile_for("idle", broker.port(), mqtt_ui::store::Safety::Bench)))
        return ::testing::AssertionFailure() << "the profiles were not saved";
    if (!PluginProbe::connect(live.plugin, "line")) return ::testing::AssertionFailure() << "no session";
    auto topics = [&] {
        return PluginProbe::engine(live.plugin)->shared()->read([](const mqtt_engine::shared::State& s) {
            const auto* c = s.find("line");
            return c ? c->topics.size() : 0;
        });
    };
    if (!mqtt_ui_test::until(live.plugin, [&] { return topics() == 3; }))
        return ::testing::AssertionFailure() << "the retained messages did not arrive";
    return ::testing::AssertionSuccess();
}

TEST(BrowsePanelFrame, TheTreeOfASessionThatMosquittoFed) {
    if (!have_mosquitto_pub()) GTEST_SKIP() << "mosquitto missing";
    wire_test::Mosquitto broker("allow_anonymous true\n");
    LivePanel live;
    ASSERT_TRUE(feed(broker, live));

    // Nothing at all for a connection that is not saved, or saved without a session.
    const int empty = live.vertices([](tessel_ui::Ui&) {});
    EXPECT_EQ(live.vertices(live.panel("nope")), empty);
    EXPECT_EQ(live.vertices(live.panel("idle")), empty);
    EXPECT_TRUE(PluginProbe::sessions(live.plugin).shown_now().contains("idle"));
    EXPECT_FALSE(PluginProbe::sessions(live.plugin).shown_now().contains("nope"));

    const auto draw = live.panel("line");
    live.harness.frame(draw);
    for (const char* row : {"browse:line:plant", "browse:line:plant/line1", "browse:line:plant/line1/temp",
                            "browse:line:plant/line1/state", "browse:line:plant/line2/temp"})
        EXPECT_TRUE(live.harness.item(row)) << row;

    // A click on a folder closes it; a click on a topic opens it in the topics tab.
    live.harness.click(live.harness.rect("browse:line:plant/line1").centre(), draw);
    live.harness.frame(draw);
    EXPECT_TRUE(PluginProbe::browse(live.plugin).collapsed().contains("line:plant/line1"));
    EXPECT_FALSE(live.harness.item("browse:line:plant/line1/temp"));
    live.harness.click(live.harness.rect("browse:line:plant/line2/temp").centre(), draw);
    const auto opened = std::find_if(live.f.requests.begin(), live.f.requests.end(), [](const halvex::PluginRequest& r) {
        const auto* o = std::get_if<halvex::OpenTab>(&r);
        return o && o->key == proto::tab_key(WorkspaceTab::Topics, "line");
    });
    EXPECT_NE(opened, live.f.requests.end());
    EXPECT_EQ(PluginProbe::tab_views(live.plugin).take_focus("line", WorkspaceTab::Topics), (TabFocus{FocusKind::Topic, 0, "plant/line2/temp"}));

    // The filter keeps the matching levels and their ancestors, open whatever was chosen.
    PluginProbe::browse(live.plugin).filter = "  TEMP ";
    live.harness.frame(draw);
    EXPECT_TRUE(live.harness.item("browse:line:plant/line1/temp"));
    EXPECT_FALSE(live.harness.item("browse:line:plant/line1/state"));
    PluginProbe::browse(live.plugin).filter = "nothing";
    live.harness.frame(draw);
    EXPECT_FALSE(live.harness.item("browse:line:plant"));
}

// "Add tag…" on a topic asks the shell for its new-tag form, filled from the value the topic
// carries: a JSON member's path, or the whole payload of a plain topic.
TEST(BrowsePanelFrame, AddTagAsksTheShellForAFormFilledFromTheTopic) {
    if (!have_mosquitto_pub()) GTEST_SKIP() << "mosquitto missing";
    wire_test::Mosquitto broker("allow_anonymous true\n");
    LivePanel live;
    ASSERT_TRUE(feed(broker, live));
    using halvex::project::MqttAddress;
    struct Case {
        std::string topic;
        std::string tag;
        MqttAddress address;
    };
    for (const Case& c : std::vector<Case>{{"plant/line1/temp", "temp.temp", {"plant/line1/temp", std::nullopt, "$.temp"}},
                                           {"plant/line1/state", "state", {"plant/line1/state", std::nullopt, std::nullopt}}}) {
        live.f.requests.clear();
        std::vector<MqttAction> actions{action::TagFromTopic{"line", c.topic}};
        PluginProbe::apply(live.plugin, live.f.ctx, actions);
        ASSERT_EQ(live.f.requests.size(), 1u) << c.topic;
        const auto* asked = std::get_if<halvex::request::AddTag>(&live.f.requests[0]);
        ASSERT_TRUE(asked) << c.topic;
        EXPECT_EQ(asked->prefill, (halvex::project::ProjectTag{c.tag, c.tag, "line", "", c.address})) << c.topic;
    }
    // A connection without a session offers nothing.
    live.f.requests.clear();
    std::vector<MqttAction> idle{action::TagFromTopic{"idle", "plant/line1/temp"}};
    PluginProbe::apply(live.plugin, live.f.ctx, idle);
    EXPECT_TRUE(live.f.requests.empty());
}

}  // namespace
