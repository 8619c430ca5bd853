// The address-space tree's flattening over small hand-made address spaces, loops among them, and
// the memo that keeps the last flattening while nothing it was made from moved, or flattens a new
// index of a large tree on a job while the kept rows show.
#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/address_space/row_parts.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace address_space = opc_ui::address_space;
using opc_core::NodeId;

// "Objects" is the Objects folder; any other name a string NodeId of namespace 2.
NodeId node(std::string_view name) { return name == "Objects" ? opc_ui::address_space::objects_folder() : NodeId{2, std::string(name)}; }

// The inverse of node(), for ids that node() made. The Objects folder is compared first because
// std::get throws std::bad_variant_access when the identifier is not a string.
std::string name_of(const NodeId& id) {
    if (id == opc_ui::address_space::objects_folder()) return "Objects";
    return std::get<std::string>(id.identifier);
}

using Edges = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;

// Each listed parent gets an entry marked as browsed, even with an empty child list. A name that
// occurs only as a child gets no entry, so to the flattening it is a node the cache does not hold.
// For {{"Objects", {"A"}}} the index has one entry, Objects, and A is known only by its id in that
// entry's children.
std::shared_ptr<const opc_ui::address_space::NodeIndex> index_of(const Edges& edges, std::uint64_t generation = 1) {
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    for (const auto& [parent, children] : edges) {
        opc_ui::address_space::NodeSummary& summary = index->nodes[node(parent)];
        summary.label = std::string(parent);
        summary.children_known = 1;
        // The children are appended in the order given, and that order is what the expected rows
        // rely on.
        for (std::string_view child : children) summary.children.push_back(node(child));
    }
    index->generation = generation;
    return index;
}

// Expansion is a set of (connection, node) pairs rather than a flag on the node, so one tree can
// hold the open nodes of several connections at once.
opc_ui::address_space::BrowseTree expanded_of(std::initializer_list<std::string_view> names, std::string conn = "plant") {
    opc_ui::address_space::BrowseTree tree;
    for (std::string_view name : names) tree.insert({conn, node(name)});
    return tree;
}

// "name@depth" per line.
std::vector<std::string> tree_lines(const std::vector<address_space::TreeRow>& rows) {
    std::vector<std::string> out;
    // row.node is a pointer, to the Objects folder or into a children list of the flattened index.
    // The index must therefore still be alive when the rows are turned into text.
    for (const address_space::TreeRow& row : rows) out.push_back(fmt::format("{}@{}", name_of(*row.node), row.depth));
    return out;
}

// "name@depth#place" per line.
std::vector<std::string> placed_lines(const std::vector<address_space::TreeRow>& rows) {
    std::vector<std::string> out;
    for (const address_space::TreeRow& row : rows)
        out.push_back(fmt::format("{}@{}#{}", name_of(*row.node), row.depth, row.place));
    return out;
}

struct FlattenCase {
    const char* what;
    Edges edges;
    std::initializer_list<std::string_view> expanded;
    std::vector<std::string> rows;
};

TEST(PanelsTree, FlatteningIsThePreOrderOfTheExpandedPartAndCutsLoops) {
    // The loop cases and the diamond together fix what counts as a loop: a node is left out only
    // where it is already an ancestor on the current path. In A -> B -> A the second A is dropped
    // while its sibling C stays. In the diamond, D was shown under B but is no ancestor of itself
    // under C, so it appears again with E below it, giving seven rows for five nodes.
    const FlattenCase cases[] = {
        {"nothing browsed yet: the expanded Objects folder alone", {}, {"Objects"}, {"Objects@0"}},
        {"a collapsed Objects folder hides its children", {{"Objects", {"A"}}}, {}, {"Objects@0"}},
        {"children in the cache's order, a subtree before the next sibling",
         {{"Objects", {"B", "A"}}, {"B", {"C"}}},
         {"Objects", "B"},
         {"Objects@0", "B@1", "C@2", "A@1"}},
        {"an expanded node the cache does not hold has no children",
         {{"Objects", {"A"}}},
         {"Objects", "A"},
         {"Objects@0", "A@1"}},
        {"a collapsed node keeps the expansion inside it hidden",
         {{"Objects", {"A"}}, {"A", {"B"}}, {"B", {"C"}}},
         {"Objects", "B"},
         {"Objects@0", "A@1"}},
        {"which reappears when the node expands again",
         {{"Objects", {"A"}}, {"A", {"B"}}, {"B", {"C"}}},
         {"Objects", "A", "B"},
         {"Objects@0", "A@1", "B@2", "C@3"}},
        {"a node that is its own child", {{"Objects", {"A"}}, {"A", {"A", "B"}}}, {"Objects", "A"}, {"Objects@0", "A@1", "B@2"}},
        {"A -> B -> A",
         {{"Objects", {"A"}}, {"A", {"B"}}, {"B", {"A", "C"}}},
         {"Objects", "A", "B"},
         {"Objects@0", "A@1", "B@2", "C@3"}},
        {"a reference back to the Objects folder",
         {{"Objects", {"A"}}, {"A", {"Objects", "B"}}},
         {"Objects", "A"},
         {"Objects@0", "A@1", "B@2"}},
        {"a diamond shows the shared node under both parents, with its children",
         {{"Objects", {"B", "C"}}, {"B", {"D"}}, {"C", {"D"}}, {"D", {"E"}}},
         {"Objects", "B", "C", "D"},
         {"Objects@0", "B@1", "D@2", "E@3", "C@1", "D@2", "E@3"}},
    };
    for (const FlattenCase& c : cases) {
        // The index is kept in a local for the whole comparison, because the rows made from it
        // hold pointers into its children lists.
        const auto index = index_of(c.edges);
        EXPECT_EQ(tree_lines(address_space::flatten_tree(index.get(), expanded_of(c.expanded), "plant")), c.rows) << c.what;
    }
    // Without an index the root row still appears, expanded or not, so a connection that has
    // cached nothing shows one line and not an empty tree.
    EXPECT_EQ(tree_lines(address_space::flatten_tree(nullptr, expanded_of({"Objects"}), "plant")), std::vector<std::string>{"Objects@0"})
        << "no node index at all";
}

TEST(PanelsTree, ExpansionCountsPerConnectionAndPerNode) {
    // C is a child of both A and B, so the one entry for C in the expansion set can be tried under
    // two parents.
    const auto index = index_of({{"Objects", {"A", "B"}}, {"A", {"C"}}, {"B", {"C"}}, {"C", {"D"}}});
    auto tree = expanded_of({"Objects", "A"}, "lab");
    tree.insert({"plant", node("Objects")});
    EXPECT_EQ(tree_lines(address_space::flatten_tree(index.get(), tree, "plant")), (std::vector<std::string>{"Objects@0", "A@1", "B@1"}))
        << "A is expanded on the other connection only";
    // C is opened before B, while it is still out of sight. It takes effect as soon as B opens. A
    // stays closed on "plant", so C shows under B alone and D follows at depth 3.
    tree.insert({"plant", node("C")});
    tree.insert({"plant", node("B")});
    EXPECT_EQ(tree_lines(address_space::flatten_tree(index.get(), tree, "plant")),
              (std::vector<std::string>{"Objects@0", "A@1", "B@1", "C@2", "D@3"}))
        << "C, expanded once, is expanded wherever it shows";
}

// Objects is at depth 0 and n0 at depth 1, so uncut the 200 chained nodes would reach depth 200
// and give 201 rows. With the bound, there is one row for each depth from 0 to deepest_tree_row,
// hence the + 1. The chain has to be longer than the bound for the cut to be what ends it.
TEST(PanelsTree, AChainDeeperThanTheBoundEndsAtTheBound) {
    Edges edges{{"Objects", {"n0"}}};
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back(fmt::format("n{}", i));
    // Edges holds string_views, so names is filled completely before the first view is taken.
    // Growing the vector afterwards could move the strings and leave the views dangling. The last
    // node gets no edge and so no entry.
    for (int i = 0; i + 1 < 200; ++i) edges.push_back({names[i], {names[i + 1]}});
    opc_ui::address_space::BrowseTree tree = expanded_of({"Objects"});
    for (const std::string& n : names) tree.insert({"plant", node(n)});
    const auto index = index_of(edges);
    const auto rows = address_space::flatten_tree(index.get(), tree, "plant");
    ASSERT_EQ(rows.size(), std::size_t(address_space::deepest_tree_row) + 1);
    EXPECT_EQ(rows.back().depth, address_space::deepest_tree_row);
}

// Forty levels of two nodes, each node a parent of both nodes of the next level: no loop, but 2^40
// paths. The flattening stops at its line limit instead of running for ever.
TEST(PanelsTree, ALatticeOfSharedChildrenStopsAtTheLineLimit) {
    constexpr int levels = 40;
    std::vector<std::string> names;
    for (int level = 0; level < levels; ++level)
        for (int side = 0; side < 2; ++side) names.push_back(fmt::format("l{}s{}", level, side));
    // The two nodes of a level lie side by side in names, at 2 * level and 2 * level + 1. Level 1,
    // side 0 is names[2], and its children are names[4] and names[5], the two nodes of level 2.
    Edges edges{{"Objects", {names[0], names[1]}}};
    for (int level = 0; level + 1 < levels; ++level)
        for (int side = 0; side < 2; ++side)
            edges.push_back({names[2 * level + side], {names[2 * level + 2], names[2 * level + 3]}});
    opc_ui::address_space::BrowseTree tree = expanded_of({"Objects"});
    for (const std::string& n : names) tree.insert({"plant", node(n)});
    const auto index = index_of(edges);
    // No node is its own ancestor here, so cutting loops removes nothing, and the row count has to
    // be limited separately. The result is filled up to exactly the limit.
    EXPECT_EQ(address_space::flatten_tree(index.get(), tree, "plant").size(), address_space::most_tree_rows);
}

// The memo does not compare the expansion set itself. It goes by the connection, the node index
// and the caller's count of changes, so whoever changes the tree must also raise the count.
TEST(PanelsTree, TheMemoFlattensAgainOnlyWhenItsInputsMove) {
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = index_of({{"Objects", {"A"}}, {"A", {"B"}}});
    auto tree = expanded_of({"Objects"});
    address_space::TreeMemo memo;
    // The first call has nothing kept, so it flattens and fills the memo that the later calls are
    // measured against.
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 1)), (std::vector<std::string>{"Objects@0", "A@1"}));

    tree.insert({"plant", node("A")});
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 1)), (std::vector<std::string>{"Objects@0", "A@1"}))
        << "the same count of changes: the kept rows";
    // The count moves from 1 to 2 without a toggle to say what changed, so the rows are made again
    // from the whole tree and B appears under A.
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 2)), (std::vector<std::string>{"Objects@0", "A@1", "B@2"}));

    // The count stays at 2 here. The new index alone makes the kept rows outdated, and C shows in
    // the same call.
    row.node_index = index_of({{"Objects", {"A"}}, {"A", {"B", "C"}}}, 2);
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 2)),
              (std::vector<std::string>{"Objects@0", "A@1", "B@2", "C@2"}))
        << "a new node index";

    // The index and the count are unchanged, but every expansion was entered under "plant". For
    // "lab" even Objects is closed, which leaves the root row.
    row.id = "lab";
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 2)), std::vector<std::string>{"Objects@0"})
        << "another connection, with nothing expanded";
}

// Every node of a looped, shared address space expanded and collapsed in turn: the kept rows
// changed by one toggle are always the rows a new flattening gives.
TEST(PanelsTree, OneToggleChangesTheKeptRowsAsANewFlatteningWould) {
    // The edges mix the hard cases: A and B are children of each other, C leads back to Objects,
    // Self contains itself, E leads back to A, and D and E are reached by several paths. One
    // toggle can thus open or close rows in several places, with different children cut at each. F
    // is known to have no children, so toggling it must change no rows.
    const Edges edges{{"Objects", {"A", "B", "Self"}}, {"A", {"B", "C"}},     {"B", {"A", "D"}},
                      {"C", {"D", "Objects"}},        {"D", {"E", "F"}},      {"Self", {"Self", "E"}},
                      {"E", {"A"}},                   {"F", {}}};
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = index_of(edges);
    auto tree = expanded_of({"Objects"});
    // A is open on another connection as well. The toggles below act on "plant", so this entry
    // must never influence the rows.
    tree.insert({"lab", node("A")});
    address_space::TreeMemo memo;
    std::uint64_t changes = 1;
    // Fills the memo at count 1. Each toggle below then raises the count by exactly one, which is
    // what lets the memo change the kept rows in place instead of starting over.
    address_space::tree_rows_of(memo, row, tree, changes);
    // Three rounds over the nodes, so that toggles land with many and with few others open.
    const std::vector<std::string_view> order{"A", "D", "Self", "B", "E", "C", "Objects", "F", "A", "B"};
    for (int round = 0; round < 3; ++round) {
        for (std::string_view name : order) {
            opc_ui::address_space::toggle_browse_node(tree, "plant", node(name));
            const address_space::TreeToggle toggle{"plant", node(name)};
            const auto& kept = address_space::tree_rows_of(memo, row, tree, ++changes, &toggle);
            // The place of each row is compared along with its name and depth, so rows left
            // unrenumbered after an insertion or removal would show up. An ASSERT stops at the
            // first difference, because every later step builds on the same kept rows.
            ASSERT_EQ(placed_lines(kept), placed_lines(address_space::flatten_tree(row.node_index.get(), tree, "plant")))
                << "round " << round << ", after toggling " << name;
        }
    }
}

// A toggle is a hint that may be used only if it explains the whole difference. It has to name the
// shown connection, and the count has to be one above that of the kept rows.
TEST(PanelsTree, AToggleOfAnotherConnectionOrTwoChangesAtOnceFlattenAgain) {
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = index_of({{"Objects", {"A", "B"}}, {"A", {"C"}}, {"B", {"D"}}});
    auto tree = expanded_of({"Objects"});
    address_space::TreeMemo memo;
    address_space::tree_rows_of(memo, row, tree, 1);

    // A stale toggle names A while B was opened as well: the rows must show both.
    tree.insert({"plant", node("A")});
    tree.insert({"plant", node("B")});
    // The count jumps from 1 to 3 while the toggle speaks of A alone. Applying just that toggle
    // would open A and lose B's child D.
    const address_space::TreeToggle only_a{"plant", node("A")};
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 3, &only_a)),
              (std::vector<std::string>{"Objects@0", "A@1", "C@2", "B@1", "D@2"}));

    // The count rises by one, from 3 to 4, as it would for a usable toggle, but the toggle names
    // "lab". The real change is B closing on "plant", so D has to disappear.
    const address_space::TreeToggle elsewhere{"lab", node("B")};
    tree.erase({"plant", node("B")});
    EXPECT_EQ(tree_lines(address_space::tree_rows_of(memo, row, tree, 4, &elsewhere)),
              (std::vector<std::string>{"Objects@0", "A@1", "C@2", "B@1"}));
}

// The memo's jobs held until the test runs them, every index counted as large.
struct HeldJobs {
    // A job that was run stays in the list as an empty function. The size therefore counts all
    // jobs started so far, and the position of a job does not shift when an earlier one runs.
    std::vector<std::function<void()>> bodies;    // the flattenings, in the order started
    std::vector<std::function<void()>> releases;  // the indexes let go
    int wakes = 0;

    // The callbacks capture this, so the HeldJobs object must stay where it is for as long as a
    // memo uses them. The last value, 0, is inline_below: no tree is below it, so even a tree of
    // two nodes takes the path of a large one.
    address_space::TreeJobs jobs() {
        return {[this](std::string name, std::function<void()> body) {
                    (name == address_space::tree_rows_thread ? bodies : releases).push_back(std::move(body));
                    return hvx_core::ok();
                },
                [this] { ++wakes; }, 0};
    }
    // Runs a held job and lets go of it, and of what it holds.
    void run(std::size_t job) { std::exchange(bodies.at(job), nullptr)(); }
};

// Whether every line points at the Objects folder or into a children list of `index`; no pointer
// is followed, so a line into a freed index shows as false.
bool points_into(const std::vector<address_space::TreeRow>& rows, const opc_ui::address_space::NodeIndex& index) {
    return std::all_of(rows.begin(), rows.end(), [&](const address_space::TreeRow& row) {
        // The address is compared, not the id. The root row points at the one Objects folder
        // object, which belongs to no index.
        if (row.node == &opc_ui::address_space::objects_folder()) return true;
        return std::any_of(index.nodes.begin(), index.nodes.end(), [&](const auto& entry) {
            const std::vector<NodeId>& children = entry.second.children;
            // The row's pointer and the children lists usually belong to different arrays. The
            // built-in < gives no dependable order there, while std::less orders any two pointers.
            const std::less<const NodeId*> before;
            // The list covers the half-open range from data() to data() + size(), so a pointer one
            // past the last child does not count. An empty list has no element to point at.
            return !children.empty() && !before(row.node, children.data()) &&
                   before(row.node, children.data() + children.size());
        });
    });
}

struct LargeTree {
    HeldJobs held;
    address_space::TreeMemo memo;
    opc_ui::live::ConnSnapshot row;
    opc_ui::address_space::BrowseTree tree = expanded_of({"Objects"});
    std::uint64_t changes = 1;

    explicit LargeTree(const Edges& first) {
        memo.jobs = held.jobs();
        row.id = "plant";
        row.node_index = index_of(first, 1);
        // Although inline_below is 0, the first flattening does not go to a job: there are no kept
        // rows to show meanwhile.
        EXPECT_EQ(shown(), whole()) << "the first build is made at once";
        EXPECT_TRUE(held.bodies.empty());
    }
    std::vector<std::string> shown(const address_space::TreeToggle* toggle = nullptr) {
        const auto& rows = address_space::tree_rows_of(memo, row, tree, changes, toggle);
        // A line pointing into a released index would be read after its memory is gone, so the
        // rows are checked against the memo's own index before tree_lines follows the pointers.
        EXPECT_TRUE(memo.index && points_into(rows, *memo.index)) << "the rows are of the index the memo keeps";
        return tree_lines(rows);
    }
    // While a job runs, row.node_index is already the new index but the rows shown are still of
    // the old one. A test then passes the old index to get the rows to expect.
    std::vector<std::string> whole(const opc_ui::address_space::NodeIndex* index = nullptr) const {
        return tree_lines(address_space::flatten_tree(index ? index : row.node_index.get(), tree, "plant"));
    }
};

TEST(PanelsTree, ALargeTreesNewIndexIsFlattenedOnAJobWhileTheKeptRowsShow) {
    LargeTree t(Edges{{"Objects", {"A"}}, {"A", {"B"}}});
    t.tree.insert({"plant", node("A")});
    // The count is raised by hand to go with the insertion. The index is the same one, and the
    // single job counted further down shows that this change started none.
    t.changes = 2;
    const std::vector<std::string> before = t.shown();
    // A weak pointer watches the first index without keeping it alive. Once the row gets its next
    // index, the memo and its jobs decide how long the first one lives.
    const std::weak_ptr<const opc_ui::address_space::NodeIndex> first = t.row.node_index;

    t.row.node_index = index_of({{"Objects", {"A", "C"}}, {"A", {"B", "D"}}}, 2);
    // The second frame asks again with the same inputs while the job is still held. It must
    // neither start another job nor give up the old rows.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(t.shown(), before) << "frame " << frame << " while the job runs";
        EXPECT_EQ(t.memo.index, first.lock()) << "the rows' index is kept";
    }
    ASSERT_EQ(t.held.bodies.size(), 1u) << "one job";
    // The held job runs right here on the test's thread. It delivers its rows and wakes the view
    // once, but the memo takes those rows over only in the next call of shown().
    t.held.run(0);
    EXPECT_EQ(t.held.wakes, 1);
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Objects@0", "A@1", "B@2", "D@2", "C@1"}));
    EXPECT_EQ(t.shown(), t.whole());
    EXPECT_EQ(t.memo.index, t.row.node_index);
    EXPECT_EQ(t.held.bodies.size(), 1u) << "nothing more to flatten";
    // Replacing the rows drops the memo's hold on the old index, yet the index lives on inside the
    // held release job. Freeing a large index takes time, and this way the drawing thread does not
    // spend it.
    EXPECT_FALSE(first.expired()) << "the old index is let go on a worker";
    ASSERT_EQ(t.held.releases.size(), 1u);
    // The exchange moves the function out of the list, so it is destroyed at the end of this
    // statement together with the last reference to the first index.
    std::exchange(t.held.releases.front(), nullptr)();
    EXPECT_TRUE(first.expired());

    // The same on a real worker, the test waiting for the wake-up the job gives when its rows are in.
    const auto woken = std::make_shared<std::promise<void>>();
    std::future<void> done = woken->get_future();
    t.memo.jobs = {hvx_core::spawn_detached, [woken] { woken->set_value(); }, 0};
    t.row.node_index = index_of({{"Objects", {"A"}}, {"A", {"D", "E"}}}, 3);
    // This call is made for its effect: it notices the new index and starts the job. Its rows are
    // still the kept ones.
    t.shown();
    done.wait();
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Objects@0", "A@1", "D@2", "E@2"}));
}

TEST(PanelsTree, AToggleWhileTheJobRunsShowsAtOnceAndFlattensTheNewIndexAgain) {
    LargeTree t(Edges{{"Objects", {"A", "B"}}, {"A", {"C"}}, {"B", {"D"}}});
    // Keeps the first index alive to the end of the test, so the expected rows can still be worked
    // out from it after the memo has moved on.
    const auto first = t.row.node_index;
    t.row.node_index = index_of({{"Objects", {"A", "B"}}, {"A", {"C", "E"}}, {"B", {"D", "F"}}}, 2);
    t.shown();
    ASSERT_EQ(t.held.bodies.size(), 1u);

    opc_ui::address_space::toggle_browse_node(t.tree, "plant", node("A"));
    ++t.changes;
    const address_space::TreeToggle toggle{"plant", node("A")};
    // E exists in the new index only. Opening A shows C alone, since mixing the two indexes would
    // leave rows pointing into different ones.
    EXPECT_EQ(t.shown(&toggle), (std::vector<std::string>{"Objects@0", "A@1", "C@2", "B@1"}))
        << "the kept rows follow the toggle over their own index";
    // The same toggle is passed a second time with an unchanged count. It must not be applied
    // again, which would close or double A's children.
    EXPECT_EQ(t.shown(&toggle), t.whole(first.get()));

    t.held.run(0);
    // The job worked from the expansion at count 1 and the count is now 2, so its rows would show
    // A closed again. The call that drops them also starts the next job, this time with A open.
    EXPECT_EQ(t.shown(&toggle), t.whole(first.get())) << "rows made before the toggle are dropped";
    ASSERT_EQ(t.held.bodies.size(), 2u) << "and the new index is flattened again";
    t.held.run(1);
    EXPECT_EQ(t.shown(&toggle), (std::vector<std::string>{"Objects@0", "A@1", "C@2", "E@2", "B@1"}));
    EXPECT_EQ(t.shown(&toggle), t.whole());
}

TEST(PanelsTree, IndexesArrivingWhileAJobRunsWaitForItAndTheNewestIsFlattenedNext) {
    LargeTree t(Edges{{"Objects", {"A"}}});
    const auto second = index_of({{"Objects", {"A", "B"}}}, 2);
    t.row.node_index = second;
    t.shown();
    t.row.node_index = index_of({{"Objects", {"A", "B", "C"}}}, 3);
    // The second index is already being flattened and the third has just come, yet the rows shown
    // are still those of the first.
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Objects@0", "A@1"}));
    EXPECT_EQ(t.held.bodies.size(), 1u) << "no second job while one runs";

    t.held.run(0);
    // Unlike after a toggle, these rows fit the current expansion and are merely of an older
    // index. If they were dropped, indexes arriving faster than a job finishes would keep the tree
    // from ever moving on.
    EXPECT_EQ(t.shown(), t.whole(second.get())) << "the finished rows are taken though a newer index came";
    ASSERT_EQ(t.held.bodies.size(), 2u) << "and the newest index is flattened";
    // A further frame with the second job pending changes nothing: still the rows of the second
    // index, and no third job.
    EXPECT_EQ(t.shown(), t.whole(second.get()));
    EXPECT_EQ(t.held.bodies.size(), 2u);
    t.held.run(1);
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Objects@0", "A@1", "B@1", "C@1"}));
    EXPECT_EQ(t.memo.index, t.row.node_index);
}

TEST(PanelsTree, ANewIndexIsFlattenedAtOnceWhenSmallOrWhenNoJobCanRun) {
    // Stands in for a system that cannot start a thread. The body is never run, so the memo has to
    // see the failed status and flatten by itself, or the new index would never show.
    const auto refused = [](std::string, std::function<void()>) {
        return hvx_core::Status(hvx_core::fail(std::string("no threads here")));
    };
    struct Case {
        const char* what;
        std::optional<hvx_core::DetachedSpawn> start;  // none: held
        std::size_t inline_below;
    };
    const Case cases[] = {
        {"a tree under the bound", std::nullopt, 4096},
        {"a job that does not start", refused, 0},
    };
    for (const Case& c : cases) {
        LargeTree t(Edges{{"Objects", {"A"}}});
        // Set after the constructor, which installs the held jobs and makes the first rows. Only
        // the second index meets the changed settings.
        t.memo.jobs.inline_below = c.inline_below;
        if (c.start) t.memo.jobs.start = *c.start;
        t.row.node_index = index_of({{"Objects", {"A", "B"}}}, 2);
        EXPECT_EQ(t.shown(), (std::vector<std::string>{"Objects@0", "A@1", "B@1"})) << c.what;
        EXPECT_EQ(t.memo.index, t.row.node_index) << c.what;
        // Asking again gives the same rows, so flattening at once leaves no half-started job
        // behind in the memo.
        EXPECT_EQ(t.shown(), (std::vector<std::string>{"Objects@0", "A@1", "B@1"})) << c.what;
        EXPECT_TRUE(t.held.bodies.empty()) << c.what;
    }
}

struct FaceCase {
    const char* what;
    opc_ui::address_space::NodeSummary node;
    bool expanded = false;
    bool properties = false;
    std::string label;
    std::optional<std::string> alternative;
    std::optional<std::string> note;
    tessel_ui::chrome::tree::Expander expander;
};

// Builds a summary from the facts that decide a row's look. loaded tells an empty child list that
// was browsed from one that is not known yet, a difference the expander depends on.
opc_ui::address_space::NodeSummary summary(std::string label, std::string browse, std::uint8_t node_class, bool loaded,
                                  std::size_t children, std::optional<std::string> type = std::nullopt) {
    opc_ui::address_space::NodeSummary s;
    s.label = std::move(label);
    s.browse_name = std::move(browse);
    s.node_class = static_cast<opc_ui::nodes::EngineClass>(node_class);
    s.children_known = loaded ? 1 : 0;
    // Every child is the same made-up id, since these cases vary the number of children and not
    // which nodes they are.
    s.children.assign(children, NodeId{2, std::uint32_t{1}});
    s.type_name = std::move(type);
    return s;
}

TEST(PanelsTree, RowFacesByWhatTheCacheKnows) {
    using E = tessel_ui::chrome::tree::Expander;
    // A leaf must be known to be one: with children not yet browsed the row keeps its expander, or
    // the user could not open it to load them. Methods are leaves regardless, and variables as
    // long as the properties switch is off. The note is the type name, but "loading" for an open
    // node whose children are unknown, and none for variables. A browse name is shown only where
    // it differs from the label.
    const FaceCase cases[] = {
        {"a folder with children", summary("Pumps", "Pumps", 1, true, 2, "FolderType"), false, false, "Pumps", {}, "FolderType", E::Collapsed},
        {"expanded while its children load", summary("Pumps", "Pumps", 1, false, 0, "FolderType"), true, false, "Pumps", {}, "loading", E::Expanded},
        {"a browse answer without children", summary("Spare", "Spare", 1, true, 0), false, false, "Spare", {}, {}, E::Leaf},
        {"a browse name unlike the label", summary("Pump P-101", "P101", 1, true, 3, "PumpType"), true, false, "Pump P-101", "P101", "PumpType", E::Expanded},
        {"a method never expands", summary("Start", "Start", 3, false, 0), false, true, "Start", {}, {}, E::Leaf},
        {"a variable without the properties switch", summary("Speed", "Speed", 2, false, 0, "AnalogItemType"), false, false, "Speed", {}, {}, E::Leaf},
        {"a variable with the switch, properties not browsed", summary("Speed", "Speed", 2, false, 0, "AnalogItemType"), false, true, "Speed", {}, {}, E::Collapsed},
        {"a variable with the switch and no properties", summary("Speed", "Speed", 2, true, 0), false, true, "Speed", {}, {}, E::Leaf},
    };
    for (const FaceCase& c : cases) {
        const address_space::TreeFace face = address_space::tree_face(NodeId{2, std::uint32_t{7}}, &c.node, c.expanded, c.properties);
        EXPECT_EQ(face.label, c.label) << c.what;
        EXPECT_EQ(face.alternative, c.alternative) << c.what;
        EXPECT_EQ(face.note, c.note) << c.what;
        EXPECT_EQ(face.expander, c.expander) << c.what;
    }
}

TEST(PanelsTree, IconsByNodeClassAndTheRowsOfNodesWithoutFacts) {
    namespace icons = tessel_ui::icons;
    // For class 1 the type name decides as well: FolderType gets the folder, while another type or
    // none gets the box. The other classes are tried without a type.
    const std::tuple<std::uint8_t, std::optional<std::string>, std::string_view> cases[] = {
        {0, std::nullopt, icons::box},       {1, "FolderType", icons::folder}, {1, "PumpType", icons::box},
        {1, std::nullopt, icons::box},       {2, std::nullopt, icons::tag},    {3, std::nullopt, icons::function_square},
        {4, std::nullopt, icons::layers_3},  {5, std::nullopt, icons::layers_3}, {6, std::nullopt, icons::layers_3},
        {7, std::nullopt, icons::curly_braces}, {8, std::nullopt, icons::eye},
    };
    for (const auto& [node_class, type, icon] : cases) {
        const auto s = summary("x", "x", node_class, true, 0, type);
        // The class is printed as an int because a std::uint8_t would be written to the stream as
        // a character.
        EXPECT_EQ(address_space::node_icon(&s), icon) << int(node_class) << " " << type.value_or("");
    }
    // With no summary the Objects folder still has its fixed label. Its icon falls back to the
    // box, as the type that would make it a folder is not known.
    const address_space::TreeFace objects = address_space::tree_face(opc_ui::address_space::objects_folder(), nullptr, true, false);
    EXPECT_EQ(objects.label, "Objects");
    EXPECT_EQ(objects.icon, icons::box);
    EXPECT_EQ(objects.expander, tessel_ui::chrome::tree::Expander::Expanded);
    // Any other node without a summary shows "..." in place of a label. It can still be expanded,
    // because nothing says that it has no children.
    const address_space::TreeFace other = address_space::tree_face(NodeId{2, std::uint32_t{7}}, nullptr, false, false);
    EXPECT_EQ(other.label, "...");
    EXPECT_EQ(other.expander, tessel_ui::chrome::tree::Expander::Collapsed);
    EXPECT_FALSE(other.note);
}

}  // namespace
