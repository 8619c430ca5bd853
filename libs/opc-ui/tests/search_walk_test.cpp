// The server search walk over fixture address spaces: reference loops end, each node is found once,
// the depth and node limits cut it short, a frame never expands more than its budget, at most four
// Browse requests are out, and a lost session ends it. Started and stopped through the live link.
#include "live_fixture.hpp"
#include "node_cache_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/live/search_walk.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace opc_ui::live;
using opc_ui_test::add;
using opc_ui_test::cached;
using opc_ui_test::ns2;
using opc_ui_test::objects;
namespace shared = opc_engine::engine::shared;

constexpr opc_engine::ConnId conn{7};

// A connected engine record with `cache`, and the Browse requests a walk sends.
struct WalkFixture {
    shared::State engine;
    std::vector<opc_core::NodeId> browsed;
    std::uint64_t next_request = 100;
    SendBrowse browse = [this](opc_engine::ConnId on, const opc_core::NodeId& node) {
        EXPECT_EQ(on, conn);
        browsed.push_back(node);
        return opc_engine::RequestId{next_request++};
    };

    explicit WalkFixture(NodeCache cache) {
        shared::ConnRecord r;
        r.conn = conn;
        r.state = shared::ConnState::Connected;
        r.node_info.nodes = std::move(cache);
        engine.connections.push_back(std::move(r));
    }
    shared::ConnRecord& record() { return *engine.connection(conn); }
    bool step(WalkState& walk, std::size_t budget = search_nodes_per_frame) {
        return step_search(walk, &record(), engine, browse, budget);
    }
    // Frames until the walk is no longer running (at most `frames`).
    int run(WalkState& walk, std::size_t budget, int frames = 1000) {
        int n = 0;
        while (walk.state == SearchState::Running && n < frames) {
            step(walk, budget);
            ++n;
        }
        return n;
    }
};

// Objects > A > {B > {C, A (back)}, C}; C lists B and itself; D lists the Objects folder.
NodeCache looped() {
    NodeCache c;
    add(c, cached(objects, "Objects", 1, {ns2("A"), ns2("D")}));
    add(c, cached(ns2("A"), "A", 1, {ns2("B"), ns2("C")}));
    add(c, cached(ns2("B"), "B", 1, {ns2("C"), ns2("A"), ns2("Temp")}));
    add(c, cached(ns2("C"), "C", 1, {ns2("B"), ns2("C")}));
    add(c, cached(ns2("D"), "D", 8, {objects}));
    add(c, cached(ns2("Temp"), "Temp", 2));
    return c;
}

// Objects > n1 > n2 > ... > n`length`, every node cached.
NodeCache chain(int length) {
    NodeCache c;
    add(c, cached(objects, "Objects", 1, {ns2("n1")}));
    for (int i = 1; i <= length; ++i) {
        std::vector<opc_core::NodeId> next;
        if (i < length) next.push_back(ns2("n" + std::to_string(i + 1)));
        add(c, cached(ns2("n" + std::to_string(i)), "n" + std::to_string(i), 1, std::move(next)));
    }
    return c;
}

TEST(SearchWalk, ACachedSpaceWithLoopsFinishesInOneFrameFindingEachNodeOnce) {
    WalkFixture fx(looped());
    WalkState walk = new_search_walk();
    EXPECT_TRUE(fx.step(walk));
    EXPECT_EQ(walk.state, SearchState::Done);
    EXPECT_EQ(walk.visited, (std::set{objects, ns2("A"), ns2("B"), ns2("C"), ns2("D"), ns2("Temp")}));
    EXPECT_EQ(walk.deepest, 3u);
    EXPECT_TRUE(fx.browsed.empty());
    EXPECT_FALSE(fx.step(walk));  // a finished walk stays as it is
}

TEST(SearchWalk, AFrameExpandsNoMoreThanItsBudget) {
    WalkFixture fx(chain(10));
    WalkState walk = new_search_walk();
    walk.depth_limit = 20;
    for (std::uint64_t frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(fx.step(walk, 3));
        EXPECT_EQ(walk.state, SearchState::Running);
        EXPECT_EQ(walk.visited.size(), 1 + 3 * frame);  // each expansion finds one child
    }
    EXPECT_EQ(fx.run(walk, 3), 1);  // n9, then n10 with no children
    EXPECT_EQ(walk.state, SearchState::Done);
    EXPECT_EQ(walk.visited.size(), 11u);
}

TEST(SearchWalk, LimitsCutTheWalkShort) {
    struct Case {
        const char* name;
        std::uint64_t depth_limit;
        std::uint64_t node_limit;
        std::size_t visited;
        std::uint64_t deepest;
        SearchState state;
    };
    for (const Case& c : {Case{"depth", 8, 5000, 9, 8, SearchState::Truncated},
                          Case{"nodes", 8, 5, 5, 4, SearchState::Truncated},
                          Case{"neither", 20, 5000, 13, 12, SearchState::Done}}) {
        SCOPED_TRACE(c.name);
        WalkFixture fx(chain(12));
        WalkState walk = new_search_walk();
        walk.depth_limit = c.depth_limit;
        walk.node_limit = c.node_limit;
        fx.run(walk, search_nodes_per_frame);
        EXPECT_EQ(walk.visited.size(), c.visited);
        EXPECT_EQ(walk.deepest, c.deepest);
        EXPECT_EQ(walk.state, c.state);
        EXPECT_TRUE(walk.queue.empty());
    }
}

TEST(SearchWalk, UncachedNodesAreBrowsedFourAtATime) {
    NodeCache c;
    std::vector<opc_core::NodeId> folders;
    for (int i = 0; i < 6; ++i) folders.push_back(ns2("f" + std::to_string(i)));
    add(c, cached(objects, "Objects", 1, folders));
    for (const auto& f : folders) {
        auto node = cached(f, "folder", 1);
        node.children_loaded = false;
        add(c, node);
    }
    WalkFixture fx(c);
    WalkState walk = new_search_walk();
    EXPECT_TRUE(fx.step(walk));
    EXPECT_EQ(fx.browsed, (std::vector(folders.begin(), folders.begin() + 4)));
    EXPECT_EQ(walk.walk_browses.size(), walk_browses_at_once);
    EXPECT_FALSE(fx.step(walk));  // four out: nothing new is sent
    EXPECT_EQ(fx.browsed.size(), 4u);

    // The server answers the first: f0 turns out to hold a variable; a failed Browse adds nothing.
    auto& f0 = fx.record().node_info.nodes.at(folders[0]);
    f0.children = {ns2("f0.v")};
    f0.children_loaded = true;
    add(fx.record().node_info.nodes, cached(ns2("f0.v"), "v", 2));
    fx.engine.results[opc_engine::RequestId{100}] = shared::ResultEntry{shared::Browsed{folders[0]}, conn, {}, {}};
    fx.engine.results[opc_engine::RequestId{101}] = shared::ResultEntry{shared::Failed{}, conn, {}, {}};
    EXPECT_TRUE(fx.step(walk));
    EXPECT_TRUE(walk.visited.contains(ns2("f0.v")));
    EXPECT_EQ(fx.browsed, folders);
    EXPECT_EQ(walk.walk_browses.size(), 4u);
    EXPECT_EQ(walk.state, SearchState::Running);
}

TEST(SearchWalk, ALostSessionEndsTheWalkAndForgetsItsRequests) {
    NodeCache c = chain(3);
    c.at(ns2("n1")).children_loaded = false;
    WalkFixture fx(c);
    WalkState walk = new_search_walk();
    fx.step(walk);
    ASSERT_EQ(walk.walk_browses.size(), 1u);
    fx.record().state = shared::ConnState::Reconnecting;
    EXPECT_TRUE(fx.step(walk));
    EXPECT_EQ(walk.state, SearchState::SessionLost);
    EXPECT_TRUE(walk.walk_browses.empty());
    EXPECT_TRUE(walk.queue.empty());
    EXPECT_EQ(walk.visited.size(), 2u);  // what was found stays
}

TEST(SearchWalk, StartAndStopThroughTheLiveLink) {
    opc_ui_test::LiveFixture none(false);
    EXPECT_EQ(start_search(none.live, "p1"), "The engine is not running.");

    opc_ui_test::LiveFixture fx;
    EXPECT_EQ(start_search(fx.live, "p1"), "That server is not connected.");  // no live entry
    fx.start("p1", 7, shared::ConnState::Connecting);
    EXPECT_EQ(start_search(fx.live, "p1"), "That server is not connected.");
    fx.record(7, [](shared::ConnRecord& r) { r.state = shared::ConnState::Connected; });
    const std::uint64_t revision = fx.live.ui_revision;
    EXPECT_EQ(start_search(fx.live, "p1"), std::nullopt);
    LiveEntry& entry = fx.live.live_entries[0];
    ASSERT_TRUE(entry.search_walk);
    EXPECT_EQ(entry.search_walk->queue.size(), 1u);
    EXPECT_EQ(entry.search_walk->depth_limit, 8u);
    EXPECT_EQ(entry.search_walk->node_limit, 5000u);
    entry.search_walk->visited.insert(ns2("found"));
    EXPECT_EQ(start_search(fx.live, "p1"), std::nullopt);  // a running walk goes on
    EXPECT_EQ(entry.search_walk->visited.size(), 2u);
    stop_search(fx.live, "p1");
    EXPECT_EQ(entry.search_walk->state, SearchState::StoppedByUser);
    EXPECT_TRUE(entry.search_walk->queue.empty());
    EXPECT_EQ(entry.search_walk->visited.size(), 2u);
    EXPECT_EQ(start_search(fx.live, "p1"), std::nullopt);  // starts over
    EXPECT_EQ(entry.search_walk->visited.size(), 1u);
    EXPECT_EQ(fx.live.ui_revision, revision + 3);
}

// The real plug-in searching the bench simulator: the walk ends on its own and finds the pumps'
// motor currents, which the node index then shows with their paths.
TEST(SearchRoad, TheBenchSearchFindsANodeByName) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    ASSERT_EQ(start_search(run.plugin->live(), "uasim"), std::nullopt);
    const auto row = [&] { return run.plugin->snapshot().connection("uasim"); };
    ASSERT_TRUE(run.frames_until([&] { return row()->search_state != SearchState::Running; }));
    EXPECT_EQ(row()->search_state, SearchState::Done);
    const WalkState& walk = *run.plugin->live().entry("uasim")->search_walk;
    EXPECT_GT(row()->search_visited, 20);
    std::vector<std::vector<std::string>> found;
    for (const auto& [id, node] : row()->node_index->nodes) {
        if (node.browse_name != "MotorCurrent" || !walk.visited.contains(id)) continue;
        ASSERT_TRUE(node.path);
        std::vector<std::string> path;
        for (const auto& step : *node.path) path.push_back(step.name.value_or("?"));
        found.push_back(path);
    }
    ASSERT_EQ(found.size(), 2u);
    for (const auto& path : found) {
        EXPECT_GE(path.size(), 2u);
        EXPECT_EQ(path.back(), "MotorCurrent");
    }
}

}  // namespace
