// The address-space tree's flattening over small hand-made address spaces, loops among them, and
// the memo that keeps the last flattening while nothing it was made from moved.
#include <opc_ui/panels/flatten.hpp>
#include <opc_ui/panels/tree_rows.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace panels = opc_ui::panels;
using opc_core::NodeId;

// "Objects" is the Objects folder; any other name a string NodeId of namespace 2.
NodeId node(std::string_view name) { return name == "Objects" ? opc_ui::live::objects_folder() : NodeId{2, std::string(name)}; }

// Undoes node(). The folder is tested first because std::get throws std::bad_variant_access on an
// identifier that is not a string, so apart from the folder this takes string identifiers alone.
std::string name_of(const NodeId& id) {
    if (id == opc_ui::live::objects_folder()) return "Objects";
    return std::get<std::string>(id.identifier);
}

using Edges = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;

// Each name on the left gets an entry with its children marked as known, even when its list is
// empty. A name that appears only as a child gets no entry, so {{"Objects", {"A"}}} makes an index
// that holds Objects and knows nothing about A. The cases for nodes the cache does not hold rely
// on this difference.
std::shared_ptr<const opc_ui::live::NodeIndex> index_of(const Edges& edges, std::uint64_t generation = 1) {
    auto index = std::make_shared<opc_ui::live::NodeIndex>();
    for (const auto& [parent, children] : edges) {
        opc_ui::live::NodeSummary& summary = index->nodes[node(parent)];
        summary.label = std::string(parent);
        summary.children_known = 1;
        for (std::string_view child : children) summary.children.push_back(node(child));
    }
    index->generation = generation;
    return index;
}

// Expansion is stored as pairs of connection and node, not as a property of a row. The default
// connection must match the id the tests pass to flatten_tree, or nothing counts as expanded.
opc_ui::action::BrowseTree expanded_of(std::initializer_list<std::string_view> names, std::string conn = "plant") {
    opc_ui::action::BrowseTree tree;
    for (std::string_view name : names) tree.insert({conn, node(name)});
    return tree;
}

// "name@depth" per line.
std::vector<std::string> lines(const std::vector<panels::TreeRow>& rows) {
    std::vector<std::string> out;
    for (const panels::TreeRow& row : rows) out.push_back(fmt::format("{}@{}", name_of(*row.node), row.depth));
    return out;
}

// `expanded` does not own its names. The array behind it lives as long as `cases` because each
// case is brace-initialised in place; a FlattenCase copied out of that array must not outlive it.
struct FlattenCase {
    const char* what;
    Edges edges;
    std::initializer_list<std::string_view> expanded;
    std::vector<std::string> rows;
};

// A loop is cut by the path above a row, not by a set of nodes already seen. With A -> B -> A the
// second A has itself as an ancestor and gets no row at all, so B shows C alone. In the diamond D
// is no ancestor of its second place, so it appears under B and again under C, each time with E. A
// global visited set would pass the loop cases and fail the diamond.
TEST(PanelsTree, FlatteningIsThePreOrderOfTheExpandedPartAndCutsLoops) {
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
        // flatten_tree takes a raw pointer, so the index is held in a local until the rows have
        // been compared.
        const auto index = index_of(c.edges);
        EXPECT_EQ(lines(panels::flatten_tree(index.get(), expanded_of(c.expanded), "plant")), c.rows) << c.what;
    }
    // Without an index the root row still stands, just as with an empty one.
    EXPECT_EQ(lines(panels::flatten_tree(nullptr, expanded_of({"Objects"}), "plant")), std::vector<std::string>{"Objects@0"})
        << "no node index at all";
}

// Both A and B are parents of C, so one index shows that A expanded for "lab" leaves it closed for
// "plant", and that C needs a single entry however many parents it has.
TEST(PanelsTree, ExpansionCountsPerConnectionAndPerNode) {
    const auto index = index_of({{"Objects", {"A", "B"}}, {"A", {"C"}}, {"B", {"C"}}, {"C", {"D"}}});
    auto tree = expanded_of({"Objects", "A"}, "lab");
    tree.insert({"plant", node("Objects")});
    EXPECT_EQ(lines(panels::flatten_tree(index.get(), tree, "plant")), (std::vector<std::string>{"Objects@0", "A@1", "B@1"}))
        << "A is expanded on the other connection only";
    // C is expanded while its parents are still closed, which shows nothing yet. Opening B then
    // brings C@2 with D@3 already open beneath it, while A stays closed on this connection and
    // hides its own C.
    tree.insert({"plant", node("C")});
    tree.insert({"plant", node("B")});
    EXPECT_EQ(lines(panels::flatten_tree(index.get(), tree, "plant")),
              (std::vector<std::string>{"Objects@0", "A@1", "B@1", "C@2", "D@3"}))
        << "C, expanded once, is expanded wherever it shows";
}

// Objects is at depth 0 and n0 at depth 1, so n199 would be at depth 200. The chain has one row
// per depth, hence a bound of d gives d + 1 rows, the last at depth d. The test shows a cut only
// while deepest_tree_row is below 200; raise the length of the chain along with the bound.
TEST(PanelsTree, AChainDeeperThanTheBoundEndsAtTheBound) {
    Edges edges{{"Objects", {"n0"}}};
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back(fmt::format("n{}", i));
    // The edges keep string views into `names`, so every name must be in place before the first
    // edge is made. Growing the vector afterwards would move the strings and leave the views
    // dangling.
    for (int i = 0; i + 1 < 200; ++i) edges.push_back({names[i], {names[i + 1]}});
    opc_ui::action::BrowseTree tree = expanded_of({"Objects"});
    for (const std::string& n : names) tree.insert({"plant", node(n)});
    const auto index = index_of(edges);
    const auto rows = panels::flatten_tree(index.get(), tree, "plant");
    ASSERT_EQ(rows.size(), std::size_t(panels::deepest_tree_row) + 1);
    EXPECT_EQ(rows.back().depth, panels::deepest_tree_row);
}

// Forty levels of two nodes, each node a parent of both nodes of the next level: no loop, but 2^40
// paths. The flattening stops at its line limit instead of running for ever.
TEST(PanelsTree, ALatticeOfSharedChildrenStopsAtTheLineLimit) {
    // Cutting loops does not help here, because no node is its own ancestor. The rows double with
    // each level: 2 at level 0, 4 at level 1, 8 at level 2, so a full flattening would not finish
    // in any useful time.
    constexpr int levels = 40;
    std::vector<std::string> names;
    for (int level = 0; level < levels; ++level)
        for (int side = 0; side < 2; ++side) names.push_back(fmt::format("l{}s{}", level, side));
    Edges edges{{"Objects", {names[0], names[1]}}};
    // The two nodes of a level are neighbours in `names`, at 2 * level + side. For level 1, side 0
    // that is names[2], "l1s0", whose children are names[4] and names[5], the pair of level 2. The
    // last level gets no edge, since there is no pair after it.
    for (int level = 0; level + 1 < levels; ++level)
        for (int side = 0; side < 2; ++side)
            edges.push_back({names[2 * level + side], {names[2 * level + 2], names[2 * level + 3]}});
    opc_ui::action::BrowseTree tree = expanded_of({"Objects"});
    for (const std::string& n : names) tree.insert({"plant", node(n)});
    const auto index = index_of(edges);
    // The size must equal the limit exactly, so the root's row counts towards it and the row that
    // would pass it is not added.
    EXPECT_EQ(panels::flatten_tree(index.get(), tree, "plant").size(), panels::most_tree_rows);
}

// Three inputs are moved one at a time: the count of changes, the node index and the connection.
// Each step leaves the other two as they were, so a memo that ignored one of them would return
// stale rows at that step.
TEST(PanelsTree, TheMemoFlattensAgainOnlyWhenItsInputsMove) {
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = index_of({{"Objects", {"A"}}, {"A", {"B"}}});
    auto tree = expanded_of({"Objects"});
    panels::TreeMemo memo;
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 1)), (std::vector<std::string>{"Objects@0", "A@1"}));

    // The tree changes but the count passed stays 1, and the old rows come back. The memo does not
    // compare trees: a caller that changes the expansion must pass a new count, or the change
    // stays invisible.
    tree.insert({"plant", node("A")});
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 1)), (std::vector<std::string>{"Objects@0", "A@1"}))
        << "the same count of changes: the kept rows";
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 2)), (std::vector<std::string>{"Objects@0", "A@1", "B@2"}));

    // The count stays at 2, so the new index has to cause the flattening by itself. Pointer and
    // generation both differ here, as they do when a new index replaces the old one.
    row.node_index = index_of({{"Objects", {"A"}}, {"A", {"B", "C"}}}, 2);
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 2)),
              (std::vector<std::string>{"Objects@0", "A@1", "B@2", "C@2"}))
        << "a new node index";

    // The tree holds entries for "plant" alone, so for "lab" even the Objects folder is closed and
    // its row is the only one.
    row.id = "lab";
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 2)), std::vector<std::string>{"Objects@0"})
        << "another connection, with nothing expanded";
}

// Every node of a looped, shared address space expanded and collapsed in turn: the kept rows
// changed by one toggle are always the rows a new flattening gives.
TEST(PanelsTree, OneToggleChangesTheKeptRowsAsANewFlatteningWould) {
    // The graph holds the awkward shapes together: A and B are each other's child, Self is its
    // own, C leads back to Objects, E leads back to A, and D and E have several parents. One
    // toggle may therefore change rows in several places, and which children are cut differs from
    // place to place.
    const Edges edges{{"Objects", {"A", "B", "Self"}}, {"A", {"B", "C"}},     {"B", {"A", "D"}},
                      {"C", {"D", "Objects"}},        {"D", {"E", "F"}},      {"Self", {"Self", "E"}},
                      {"E", {"A"}},                   {"F", {}}};
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = index_of(edges);
    auto tree = expanded_of({"Objects"});
    // An entry of another connection that must never show in the rows of "plant".
    tree.insert({"lab", node("A")});
    panels::TreeMemo memo;
    std::uint64_t changes = 1;
    // Fills the memo first, so that the first toggle has kept rows to change.
    panels::tree_rows_of(memo, row, tree, changes);
    // Three rounds over the nodes, so that toggles land with many and with few others open.
    const std::vector<std::string_view> order{"A", "D", "Self", "B", "E", "C", "Objects", "F", "A", "B"};
    // A and B occur twice in `order` and end a round as they began it; the other nodes end it
    // flipped. Objects, open at first, closes at the 7th toggle and opens again at the 17th, so
    // the toggles between them change expansion hidden below a closed root, which must be right
    // when it reopens.
    for (int round = 0; round < 3; ++round) {
        for (std::string_view name : order) {
            opc_ui::action::toggle_browse_node(tree, "plant", node(name));
            const panels::TreeToggle toggle{"plant", node(name)};
            // The tree is changed before the memo is asked, and the count rises by exactly one for
            // the toggle named. Both matter: the toggle describes the whole difference between the
            // kept rows and the tree. The comparison with flatten_tree follows every step, so an
            // error is caught at the toggle that made it.
            const auto& kept = panels::tree_rows_of(memo, row, tree, ++changes, &toggle);
            ASSERT_EQ(lines(kept), lines(panels::flatten_tree(row.node_index.get(), tree, "plant")))
                << "round " << round << ", after toggling " << name;
        }
    }
}

// A toggle is a hint about what changed, and these are two cases where it does not describe the
// difference. Trusting it would leave wrong rows without any other sign.
TEST(PanelsTree, AToggleOfAnotherConnectionOrTwoChangesAtOnceFlattenAgain) {
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = index_of({{"Objects", {"A", "B"}}, {"A", {"C"}}, {"B", {"D"}}});
    auto tree = expanded_of({"Objects"});
    panels::TreeMemo memo;
    panels::tree_rows_of(memo, row, tree, 1);

    // A stale toggle names A while B was opened as well: the rows must show both.
    tree.insert({"plant", node("A")});
    // The count goes from 1 to 3 while the toggle names A alone. Opening just A in the kept rows
    // would miss D@2 under B; the jump by two tells the memo that the hint is incomplete.
    tree.insert({"plant", node("B")});
    const panels::TreeToggle only_a{"plant", node("A")};
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 3, &only_a)),
              (std::vector<std::string>{"Objects@0", "A@1", "C@2", "B@1", "D@2"}));

    // Here the count moves by one, from 3 to 4, but the toggle belongs to "lab" while B was closed
    // on "plant". D@2 must go all the same, so the connection in the toggle has to be compared as
    // well as the count.
    const panels::TreeToggle elsewhere{"lab", node("B")};
    tree.erase({"plant", node("B")});
    EXPECT_EQ(lines(panels::tree_rows_of(memo, row, tree, 4, &elsewhere)),
              (std::vector<std::string>{"Objects@0", "A@1", "C@2", "B@1"}));
}

// `properties` is the switch that lets variables expand to their properties. `alternative` is the
// browse name where it differs from the label, and `note` is the type name or "loading"; both are
// empty when the row shows no such text.
struct FaceCase {
    const char* what;
    opc_ui::live::NodeSummary node;
    bool expanded = false;
    bool properties = false;
    std::string label;
    std::optional<std::string> alternative;
    std::optional<std::string> note;
    tessel_ui::chrome::tree::Expander expander;
};

opc_ui::live::NodeSummary summary(std::string label, std::string browse, std::uint8_t node_class, bool loaded,
                                  std::size_t children, std::optional<std::string> type = std::nullopt) {
    opc_ui::live::NodeSummary s;
    s.label = std::move(label);
    s.browse_name = std::move(browse);
    s.node_class = node_class;
    s.children_known = loaded ? 1 : 0;
    // The children all share one id, because a face depends on whether there are children and not
    // on which they are.
    s.children.assign(children, NodeId{2, std::uint32_t{1}});
    s.type_name = std::move(type);
    return s;
}

// The expander follows from what is known: children not yet browsed may exist, so a variable with
// the switch on is Collapsed until an empty answer makes it a Leaf. A method is a Leaf even before
// any browse. While an expanded folder loads, "loading" takes the place of its type, and a
// variable's type is not noted at all.
TEST(PanelsTree, RowFacesByWhatTheCacheKnows) {
    using E = tessel_ui::chrome::tree::Expander;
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
        const panels::TreeFace face = panels::tree_face(NodeId{2, std::uint32_t{7}}, &c.node, c.expanded, c.properties);
        EXPECT_EQ(face.label, c.label) << c.what;
        EXPECT_EQ(face.alternative, c.alternative) << c.what;
        EXPECT_EQ(face.note, c.note) << c.what;
        EXPECT_EQ(face.expander, c.expander) << c.what;
    }
}

TEST(PanelsTree, IconsByNodeClassAndTheRowsOfNodesWithoutFacts) {
    namespace icons = tessel_ui::icons;
    // The type decides the icon for class 1 alone: "FolderType" gives the folder, another type or
    // none gives the box.
    const std::tuple<std::uint8_t, std::optional<std::string>, std::string_view> cases[] = {
        {0, std::nullopt, icons::box},       {1, "FolderType", icons::folder}, {1, "PumpType", icons::box},
        {1, std::nullopt, icons::box},       {2, std::nullopt, icons::tag},    {3, std::nullopt, icons::function_square},
        {4, std::nullopt, icons::layers_3},  {5, std::nullopt, icons::layers_3}, {6, std::nullopt, icons::layers_3},
        {7, std::nullopt, icons::curly_braces}, {8, std::nullopt, icons::eye},
    };
    for (const auto& [node_class, type, icon] : cases) {
        const auto s = summary("x", "x", node_class, true, 0, type);
        EXPECT_EQ(panels::node_icon(&s), icon) << int(node_class) << " " << type.value_or("");
    }
    // A null summary means a node the cache holds no facts about. The Objects folder keeps its
    // name even then, but gets the box, as no type is known; any other node shows "..." and stays
    // expandable, so that it can still be browsed.
    const panels::TreeFace objects = panels::tree_face(opc_ui::live::objects_folder(), nullptr, true, false);
    EXPECT_EQ(objects.label, "Objects");
    EXPECT_EQ(objects.icon, icons::box);
    EXPECT_EQ(objects.expander, tessel_ui::chrome::tree::Expander::Expanded);
    const panels::TreeFace other = panels::tree_face(NodeId{2, std::uint32_t{7}}, nullptr, false, false);
    EXPECT_EQ(other.label, "...");
    EXPECT_EQ(other.expander, tessel_ui::chrome::tree::Expander::Collapsed);
    EXPECT_FALSE(other.note);
}

}  // namespace
