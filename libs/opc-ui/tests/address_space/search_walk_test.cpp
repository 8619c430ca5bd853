// The server search walk over fixture address spaces: reference loops end, each node is found once,
// the depth and node limits cut it short, a frame never expands more than its budget, at most four
// Browse requests are out, and a lost session ends it. Started and stopped through the live link.
#include "live_fixture.hpp"
#include "node_cache_fixture.hpp"
#include "plugin_run.hpp"
#include "setup_run.hpp"

#include <opc_ui/address_space/search_walk.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace {

using opc_ui::live::LiveEntry;
using opc_ui::address_space::NodeCache;
using opc_ui::live::SearchState;
using opc_ui::address_space::SendBrowse;
using opc_ui::live::WalkState;
using opc_ui::address_space::cached_children;
using opc_ui::address_space::expand_node;
using opc_ui::address_space::new_search_walk;
using opc_ui::address_space::search_nodes_per_frame;
using opc_ui::address_space::start_search;
using opc_ui::address_space::step_search;
using opc_ui::address_space::stop_search;
using opc_ui::address_space::walk_browses_at_once;
using opc_ui_test::add;
using opc_ui_test::cached;
using opc_ui_test::ns2;
using opc_ui_test::objects;
namespace shared = opc_engine::engine::shared;

// The engine record carries this id and the fixture's Browse callback checks for it, so a request
// sent to another connection fails the test.
constexpr opc_engine::ConnId walk_conn{7};

// A connected engine record with `cache`, and the Browse requests a walk sends.
struct WalkFixture {
    shared::State engine;
    // The nodes asked for, in the order of the requests; the position in this list plus 100 gives
    // the request's id.
    std::vector<opc_core::NodeId> browsed;
    // step_search adds the ids of the answers it has used. The list is not cleared between frames.
    std::vector<opc_engine::RequestId> answered;
    // The first request gets id 100 and the second 101. Tests that file answers by hand count on
    // these numbers.
    std::uint64_t next_request = 100;
    // The lambda holds `this`, so a copied or moved fixture would still write into the one it came
    // from. Use the fixture where it was made.
    SendBrowse browse = [this](opc_engine::ConnId on, const opc_core::NodeId& node) {
        EXPECT_EQ(on, walk_conn);
        browsed.push_back(node);
        return opc_engine::RequestId{next_request++};
    };

    explicit WalkFixture(NodeCache cache) {
        shared::ConnRecord r;
        r.conn = walk_conn;
        r.state = shared::ConnState::Connected;
        r.node_info.nodes = std::move(cache);
        engine.connections.push_back(std::move(r));
    }
    // Gives the record inside the engine state, so a test can change the connection's state or its
    // cache between two frames and the next step sees it.
    shared::ConnRecord& record() { return *engine.connection(walk_conn); }
    // Runs one frame. The result tells whether the frame changed anything in the walk: it is false
    // for a finished walk and while it is waiting for answers.
    bool step(WalkState& walk, std::size_t budget = search_nodes_per_frame) {
        return step_search(walk, &record(), engine, browse, answered, budget);
    }
    // Frames until the walk is no longer running (at most `frames`).
    int run(WalkState& walk, std::size_t budget, int frames = 1000) {
        // The limit on frames keeps a walk that never ends from hanging the test; the caller sees
        // it by the state, which is then still Running. The count returned includes the frame that
        // ended the walk.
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
    // Loops of three kinds: a child that lists its parent (B to A), a node that lists itself (C),
    // and a way back to the root (D). A walk without a visited check would go round them until a
    // limit cut it.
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
    // The last node gets an empty list of children but counts as browsed, so the walk ends there
    // without a request. With Objects the chain has length + 1 nodes.
    NodeCache c;
    add(c, cached(objects, "Objects", 1, {ns2("n1")}));
    for (int i = 1; i <= length; ++i) {
        std::vector<opc_core::NodeId> next;
        if (i < length) next.push_back(ns2("n" + std::to_string(i + 1)));
        add(c, cached(ns2("n" + std::to_string(i)), "n" + std::to_string(i), 1, std::move(next)));
    }
    return c;
}

// The step that files one node's cached children into the walk, over a parent that lists every
// kind of child once (one twice), a child that links back to it, and a node never browsed.
const opc_core::NodeId server_object{0, std::uint32_t{2253}};

NodeCache mixed() {
    NodeCache c;
    add(c, cached(ns2("P"), "P", 1,
                  {ns2("A"), ns2("B"), ns2("Var"), ns2("Method"), ns2("Type"), server_object, ns2("Unknown"),
                   ns2("View"), ns2("A")}));
    add(c, cached(ns2("A"), "A", 1, {ns2("B"), ns2("P")}));
    add(c, cached(ns2("B"), "B", 1));
    add(c, cached(ns2("Var"), "Var", 2, {ns2("A")}));
    add(c, cached(ns2("Method"), "Method", 3));
    add(c, cached(ns2("Type"), "Type", 4));
    add(c, cached(server_object, "Server", 1));
    add(c, cached(ns2("View"), "View", 8));
    // X does list a child, so the test can show that the children_loaded flag decides and not
    // whether the list is empty.
    auto never_browsed = cached(ns2("X"), "X", 1, {ns2("A")});
    never_browsed.children_loaded = false;
    add(c, never_browsed);
    return c;
}

// cached_children keeps the order and the repeats of the reference list, which is why A is
// expected twice; dropping repeats is the work of expand_node.
TEST(WalkStep, ChildrenAreWalkableOnlyAsCachedObjectsOrViewsOutsideNamespaceZero) {
    const NodeCache c = mixed();
    const auto children = cached_children(c, ns2("P"));
    ASSERT_TRUE(children);
    std::vector<std::pair<opc_core::NodeId, bool>> got;
    for (const auto& child : *children) got.emplace_back(child.node, child.walkable);
    const std::vector<std::pair<opc_core::NodeId, bool>> expected = {
        {ns2("A"), true},     {ns2("B"), true},      {ns2("Var"), false},  {ns2("Method"), false}, {ns2("Type"), false},
        {server_object, false}, {ns2("Unknown"), false}, {ns2("View"), true}, {ns2("A"), true},
    };
    EXPECT_EQ(got, expected);
    // No value means the children are not known and must be browsed first. An empty list, as for B
    // below, means that they are known and there are none.
    EXPECT_EQ(cached_children(c, ns2("X")), std::nullopt) << "references not fetched yet";
    EXPECT_EQ(cached_children(c, ns2("Unknown")), std::nullopt) << "not in the cache";
    EXPECT_TRUE(cached_children(c, ns2("B"))->empty());
}

using Queue = std::deque<std::pair<opc_core::NodeId, std::uint64_t>>;

// The walk before and after a single expand_node call. The node being expanded is already in
// visited_before and no longer in the queue, as it would be once a walk had taken it out.
struct StepCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    opc_core::NodeId node;
    // The depth of the node being expanded; its children are filed one deeper.
    std::uint64_t depth;
    std::uint64_t depth_limit;
    std::uint64_t node_limit;
    std::set<opc_core::NodeId> visited_before;
    Queue queue_before;
    std::set<opc_core::NodeId> visited_after;
    Queue queue_after;
    // The depth of the deepest child filed, which starts at 0 and stays there when the step files
    // nothing new.
    std::uint64_t deepest_after;
    bool truncated_after;
};

// P and its eight different children, nine nodes in all; A is listed twice but counted once.
const std::set<opc_core::NodeId> all_of_p = {ns2("P"),      ns2("A"),     ns2("B"),       ns2("Var"), ns2("Method"),
                                              ns2("Type"),   server_object, ns2("Unknown"), ns2("View")};

// With a depth limit of 1 the children of P, at depth 1, are filed but not queued. With a node
// limit of 3 and P already visited, A and B fill the limit and Var would be the fourth: the step
// stops there and empties the queue, A and B included, while `deepest` keeps the 1 they reached.
// In the last case the limit of 9 is already met, but no child is new, so nothing is cut.
std::vector<StepCase> step_cases() {
    const Queue waiting = {{ns2("Q"), 1}};
    return {
        {"never_browsed_changes_nothing", ns2("X"), 0, 8, 100, {ns2("X")}, waiting, {ns2("X")}, waiting, 0, false},
        {"files_each_child_once_and_queues_the_walkable", ns2("P"), 0, 8, 100, {ns2("P")}, {}, all_of_p,
         {{ns2("A"), 1}, {ns2("B"), 1}, {ns2("View"), 1}}, 1, false},
        {"children_go_behind_the_waiting", ns2("P"), 2, 8, 100, {ns2("P")}, waiting, all_of_p,
         {{ns2("Q"), 1}, {ns2("A"), 3}, {ns2("B"), 3}, {ns2("View"), 3}}, 3, false},
        {"a_loop_back_to_a_visited_parent_is_skipped", ns2("A"), 1, 8, 100, {ns2("P"), ns2("A")}, {},
         {ns2("P"), ns2("A"), ns2("B")}, {{ns2("B"), 2}}, 2, false},
        {"depth_limit_counts_but_does_not_queue", ns2("P"), 0, 1, 100, {ns2("P")}, {}, all_of_p, {}, 1, true},
        {"node_limit_zero_cuts_at_the_first_new_child", ns2("P"), 0, 8, 0, {ns2("P")}, waiting, {ns2("P")}, {}, 0, true},
        {"node_limit_reached_empties_the_queue", ns2("P"), 0, 8, 2, {ns2("P"), ns2("Q")}, waiting,
         {ns2("P"), ns2("Q")}, {}, 0, true},
        {"node_limit_midway_drops_what_this_step_queued", ns2("P"), 0, 8, 3, {ns2("P")}, {},
         {ns2("P"), ns2("A"), ns2("B")}, {}, 1, true},
        {"known_children_never_reach_the_limit", ns2("P"), 0, 8, all_of_p.size(), all_of_p, waiting, all_of_p,
         waiting, 0, false},
    };
}

class WalkStepCases : public testing::TestWithParam<StepCase> {};

TEST_P(WalkStepCases, FilesTheChildrenIntoTheWalk) {
    const StepCase& c = GetParam();
    // Built directly and not through new_search_walk, so that a case fully decides what is visited
    // and queued at the start.
    WalkState walk;
    walk.visited = c.visited_before;
    walk.queue = c.queue_before;
    walk.depth_limit = c.depth_limit;
    walk.node_limit = c.node_limit;
    expand_node(walk, c.node, c.depth, mixed());
    EXPECT_EQ(walk.visited, c.visited_after);
    EXPECT_EQ(walk.queue, c.queue_after);
    EXPECT_EQ(walk.deepest, c.deepest_after);
    EXPECT_EQ(walk.truncated, c.truncated_after);
}

// Names each test after its case; without this the tests would carry bare numbers.
INSTANTIATE_TEST_SUITE_P(Cases, WalkStepCases, testing::ValuesIn(step_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A child reached through two parents is filed once: the second parent finds it visited.
TEST(WalkStep, AChildOfTwoParentsIsQueuedOnce) {
    const NodeCache c = mixed();
    WalkState walk;
    walk.visited = {ns2("P")};
    expand_node(walk, ns2("P"), 0, c);
    const std::size_t visited = walk.visited.size();
    // A stays at the head of the queue although it is expanded here: expand_node does not take its
    // node out, that is left to the caller.
    expand_node(walk, ns2("A"), 1, c);  // lists B, already met through P, and P itself
    EXPECT_EQ(walk.visited.size(), visited);
    EXPECT_EQ(walk.queue, (Queue{{ns2("A"), 1}, {ns2("B"), 1}, {ns2("View"), 1}}));
    // Children of A would be at depth 2, but known children do not raise the depth; only newly
    // filed ones do.
    EXPECT_EQ(walk.deepest, 1u);
}

TEST(SearchWalk, ACachedSpaceWithLoopsFinishesInOneFrameFindingEachNodeOnce) {
    WalkFixture fx(looped());
    WalkState walk = new_search_walk();
    EXPECT_TRUE(fx.step(walk));
    EXPECT_EQ(walk.state, SearchState::Done);
    EXPECT_EQ(walk.visited, (std::set{objects, ns2("A"), ns2("B"), ns2("C"), ns2("D"), ns2("Temp")}));
    // Objects is at depth 0, A and D at 1, B and C at 2, and Temp, which is listed by B alone, at
    // 3.
    EXPECT_EQ(walk.deepest, 3u);
    EXPECT_TRUE(fx.browsed.empty());
    EXPECT_FALSE(fx.step(walk));  // a finished walk stays as it is
}

TEST(SearchWalk, AFrameExpandsNoMoreThanItsBudget) {
    WalkFixture fx(chain(10));
    WalkState walk = new_search_walk();
    // A walk has a depth limit of 8 when started through start_search. The chain goes down to 10,
    // so the limit is raised to let the budget alone decide how far a frame gets.
    walk.depth_limit = 20;
    for (std::uint64_t frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(fx.step(walk, 3));
        EXPECT_EQ(walk.state, SearchState::Running);
        // The root is visited from the start. Frame 1 expands Objects, n1 and n2 and so finds n1
        // to n3, 4 visited; after frame 3 it is 10, with n9 next to expand.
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
    // The chain has 13 nodes, Objects and n1 to n12. A depth limit of 8 files n8 but does not
    // expand it, so 9 are visited. A node limit of 5 counts the root as well, so it ends at n4, at
    // depth 4. With both limits out of reach the walk sees all 13 and is Done, not Truncated.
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
        // The folders are known by name but their references are not fetched, so the walk has to
        // send a Browse for each of them.
        node.children_loaded = false;
        add(c, node);
    }
    WalkFixture fx(c);
    WalkState walk = new_search_walk();
    EXPECT_TRUE(fx.step(walk));
    // Objects is cached and expanded at once; its first four folders take up the places for
    // requests, and f4 and f5 wait in the queue.
    EXPECT_EQ(fx.browsed, (std::vector(folders.begin(), folders.begin() + 4)));
    EXPECT_EQ(walk.walk_browses.size(), walk_browses_at_once);
    EXPECT_FALSE(fx.step(walk));  // four out: nothing new is sent
    EXPECT_EQ(fx.browsed.size(), 4u);
    EXPECT_TRUE(fx.answered.empty());

    // The server answers the first: f0 turns out to hold a variable; a failed Browse adds nothing.
    auto& f0 = fx.record().node_info.nodes.at(folders[0]);
    // The cache has to be filled before the next step: the Browsed result names just the node, and
    // the walk reads the children from the cache.
    f0.children = {ns2("f0.v")};
    f0.children_loaded = true;
    add(fx.record().node_info.nodes, cached(ns2("f0.v"), "v", 2));
    // Requests 100 and 101 were sent for f0 and f1, the first two in the queue.
    fx.engine.results[opc_engine::RequestId{100}] = shared::ResultEntry{shared::Browsed{folders[0]}, walk_conn, {}, {}};
    fx.engine.results[opc_engine::RequestId{101}] = shared::ResultEntry{shared::Failed{}, walk_conn, {}, {}};
    EXPECT_TRUE(fx.step(walk));
    EXPECT_EQ(fx.answered, (std::vector{opc_engine::RequestId{100}, opc_engine::RequestId{101}}))
        << "the answers it used, for the frame to take";
    EXPECT_TRUE(walk.visited.contains(ns2("f0.v")));
    // The two answers free two places, which f4 and f5 take. The list holds each folder once, so
    // f1 is not asked for again after its failure, though its references are still not loaded.
    EXPECT_EQ(fx.browsed, folders);
    // f2 and f3 are still waiting and f4 and f5 were just sent. The variable under f0 is filed
    // without a request, since it is not walkable.
    EXPECT_EQ(walk.walk_browses.size(), 4u);
    EXPECT_EQ(walk.state, SearchState::Running);
}

TEST(SearchWalk, ALostSessionEndsTheWalkAndForgetsItsRequests) {
    NodeCache c = chain(3);
    // Makes the walk stop at n1 with one request out, so that there is something to forget when
    // the session goes.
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
    // Objects and n1; n2 was never reached, because the answer for n1 did not come.
    EXPECT_EQ(walk.visited.size(), 2u);  // what was found stays
}

TEST(SearchWalk, StartAndStopThroughTheLiveLink) {
    opc_ui_test::LiveFixture none(false);
    EXPECT_EQ(start_search(none.live, "p1"), "The engine is not running.");

    opc_ui_test::LiveFixture fx;
    EXPECT_EQ(start_search(fx.live, "p1"), "That server is not connected.");  // no live entry
    // From here on the connection has a live entry, but an entry alone is not enough: the start is
    // refused until the engine record is Connected.
    fx.start("p1", 7, shared::ConnState::Connecting);
    EXPECT_EQ(start_search(fx.live, "p1"), "That server is not connected.");
    fx.record(7, [](shared::ConnRecord& r) { r.state = shared::ConnState::Connected; });
    // Taken before the first start, so the check at the end counts the changes of all the starts
    // and the stop below.
    const std::uint64_t revision = fx.live.ui_revision;
    EXPECT_EQ(start_search(fx.live, "p1"), std::nullopt);
    LiveEntry& entry = fx.live.live_entries[0];
    ASSERT_TRUE(entry.search_walk);
    EXPECT_EQ(entry.search_walk->queue.size(), 1u);
    EXPECT_EQ(entry.search_walk->depth_limit, 8u);
    EXPECT_EQ(entry.search_walk->node_limit, 5000u);
    // A marker put in by hand: if the second start replaced the walk, it would be gone and the
    // count would be back at 1.
    entry.search_walk->visited.insert(ns2("found"));
    EXPECT_EQ(start_search(fx.live, "p1"), std::nullopt);  // a running walk goes on
    EXPECT_EQ(entry.search_walk->visited.size(), 2u);
    stop_search(fx.live, "p1");
    EXPECT_EQ(entry.search_walk->state, SearchState::StoppedByUser);
    // Stopping drops what was still to be walked but keeps what was found, so the count stays at
    // 2.
    EXPECT_TRUE(entry.search_walk->queue.empty());
    EXPECT_EQ(entry.search_walk->visited.size(), 2u);
    EXPECT_EQ(start_search(fx.live, "p1"), std::nullopt);  // starts over
    // A walk that has ended is replaced by a new one, and the marker is gone with the old one.
    EXPECT_EQ(entry.search_walk->visited.size(), 1u);
    // The first start, the stop and the new start each raise the revision once. The start during a
    // running walk changed nothing and adds nothing.
    EXPECT_EQ(fx.live.ui_revision, revision + 3);
}

// The plug-in's search over a server the test plays: the walk's Browse answers are taken once it
// has expanded them, so they make room in the engine's results.
TEST(SearchRoad, TheWalkTakesTheAnswersItExpanded) {
    opc_ui_test::SetupRun run;
    // Two levels, one node each: Area becomes known when Objects is answered, so the two requests
    // cannot be out together.
    run.tree[objects] = {opc_ui_test::node(ns2("Area"), 1, "Area")};
    run.tree[ns2("Area")] = {};
    run.connect_with({});
    run.tick();
    ASSERT_TRUE(run.entry().browse_requests.empty()) << "nothing to locate: the search browses alone";
    run.plugin->run_command(run.host.ctx, "search-server:plant");
    // One round for Objects and one for Area. The answer served in a round is used by the tick
    // that opens the next one.
    for (int frame = 0; frame < 2; ++frame) {
        run.tick();
        const WalkState& walk = *run.entry().search_walk;
        ASSERT_EQ(walk.walk_browses.size(), 1u) << frame;
        for (const auto& [request, at] : walk.walk_browses) run.serve_browse(request, at.first);
    }
    // Uses the answer for Area, which has no children; the queue is then empty and the walk is
    // done.
    run.tick();
    EXPECT_EQ(run.entry().search_walk->state, SearchState::Done);
    EXPECT_TRUE(run.entry().search_walk->visited.contains(ns2("Area")));
    // Both answers have been taken out of the engine's results; one left behind would be counted
    // here.
    EXPECT_EQ(run.untaken(), 0u);
}

// The real plug-in searching the bench simulator: the walk ends on its own and finds the pumps'
// motor currents, which the node index then shows with their paths.
TEST(SearchRoad, TheBenchSearchFindsANodeByName) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    ASSERT_EQ(start_search(opc_ui_test::PluginProbe::live(*run.plugin), "uasim"), std::nullopt);
    // Asks for the snapshot anew on each call, because the search state and the index change while
    // the frames run.
    const auto row = [&] { return opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim"); };
    ASSERT_TRUE(run.frames_until([&] { return row()->search_state != SearchState::Running; }));
    // Done and not Truncated: the walk reached its end within both limits.
    EXPECT_EQ(row()->search_state, SearchState::Done);
    const WalkState& walk = *opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->search_walk;
    EXPECT_GT(row()->search_visited, 20);
    std::vector<std::vector<std::string>> found;
    for (const auto& [id, node] : row()->node_index->nodes) {
        // The index can hold nodes that came from elsewhere, so a node counts only if the walk
        // itself visited it.
        if (node.browse_name != "MotorCurrent" || !walk.visited.contains(id)) continue;
        ASSERT_TRUE(node.path);
        std::vector<std::string> path;
        // A step's name is optional; "?" stands in for a missing one, so the check of the last
        // name fails plainly when it is the node's own name that is missing.
        for (const auto& step : *node.path) path.push_back(step.name.value_or("?"));
        found.push_back(path);
    }
    ASSERT_EQ(found.size(), 2u);
    for (const auto& path : found) {
        // At least one parent has to come before the node's own name, so the path tells where the
        // node lies.
        EXPECT_GE(path.size(), 2u);
        EXPECT_EQ(path.back(), "MotorCurrent");
    }
}

}  // namespace
