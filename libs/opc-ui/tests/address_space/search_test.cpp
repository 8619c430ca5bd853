// The address-space search over a hand-made node index: what matches a query, the order of the
// results, the count line, the faces of the result rows, and the memo that is built again only when
// the index, the namespace table, the connection or the text moved.
#include <opc_ui/address_space/address_space.hpp>
#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/address_space/row_parts.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/memory.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace address_space = opc_ui::address_space;
using opc_core::NodeId;
using opc_ui::items::PathStep;

// One node of the hand-made index. An empty optional in `path` means that the node's place is not
// known, which is not the same as a path with no steps.
struct Entry {
    NodeId id;
    std::string label;
    std::string browse;
    std::optional<std::vector<PathStep>> path;
};

// Gives each step namespace index 2, which is where the "2:" in "/Objects/2:Pump/2:Flow" comes
// from.
std::vector<PathStep> path(std::initializer_list<const char*> names) {
    std::vector<PathStep> out;
    for (const char* name : names) out.push_back({std::string(name), 2});
    return out;
}

// The explicit std::string makes a string identifier, printed as "ns=2;s=..."; the numeric form
// prints as "ns=2;i=...".
NodeId text_id(const char* s) { return NodeId{2, std::string(s)}; }
NodeId numeric_id(std::uint32_t i) { return NodeId{2, i}; }

// Builds a new index and a new namespace table on each call. Two rows of the same generation
// therefore have equal contents but different pointers, which the memo test relies on.
opc_ui::live::ConnSnapshot plant_row(std::uint64_t generation = 5) {
    const Entry entries[] = {
        {text_id("Pump.Speed"), "Speed", "Speed", path({"Pump", "Speed"})},
        {text_id("Pump.Flow"), "Flow rate", "Flow", path({"Pump", "Flow"})},
        {text_id("Motor.State"), "\u00c9tat du moteur", "State", path({"Motor", "State"})},
        {text_id("A.Inlet"), "Inlet", "Inlet", path({"Zone", "Inlet"})},
        {text_id("Z.Inlet"), "Inlet", "Inlet", path({"Aqueduct", "Inlet"})},
        {text_id("M.Inlet"), "Inlet", "Inlet", std::nullopt},
        {numeric_id(9), "Temp", "Temp", path({"Line", "Temp"})},
        {numeric_id(10), "Temp", "Temp", path({"Line", "Temp"})},
        {NodeId{0, std::uint32_t{2253}}, "Server", "Server", path({"Server"})},
    };
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    for (const Entry& e : entries) {
        opc_ui::address_space::NodeSummary& s = index->nodes[e.id];
        s.label = e.label;
        s.browse_name = e.browse;
        s.path = e.path;
    }
    index->generation = generation;
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.node_index = std::move(index);
    // A position in this table is a namespace index, so nodes with ns=2 belong to
    // "urn:halvex:bench-plant". That entry is what lets the query "bench-pl" find them.
    row.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:halvex:local", "urn:halvex:bench-plant"});
    return row;
}

// Keeps the order of the nodes, so comparing the texts checks the sorting as well as the matches.
std::vector<std::string> node_texts(const std::vector<NodeId>& nodes) {
    std::vector<std::string> out;
    for (const NodeId& n : nodes) out.push_back(opc_core::nodeid::text::node_id_text(n));
    return out;
}

using Texts = std::vector<std::string>;

TEST(PanelsSearch, MatchesAndTheirOrder) {
    const auto row = plant_row();
    // The ids are chosen to disagree with the expected order. Z.Inlet lies under Aqueduct and
    // A.Inlet under Zone, so sorting by path puts Z.Inlet first, where sorting by id would not.
    // For the two Temp nodes the ids are compared as text: "10" comes before "9" because '1' is
    // less than '9'.
    const std::pair<const char*, Texts> cases[] = {
        {"speed", {"ns=2;s=Pump.Speed"}},
        {"SPEED", {"ns=2;s=Pump.Speed"}},
        {"  speed\t", {"ns=2;s=Pump.Speed"}},
        {"flow", {"ns=2;s=Pump.Flow"}},                 // the browse name and the label
        {"rate", {"ns=2;s=Pump.Flow"}},                 // the label alone
        {"ns=2;s=pump.f", {"ns=2;s=Pump.Flow"}},        // the NodeId text
        {"\u00c9TAT", {"ns=2;s=Motor.State"}},          // beyond A to Z
        {"bench-pl", {"ns=2;s=M.Inlet", "ns=2;s=Z.Inlet", "ns=2;i=10", "ns=2;i=9", "ns=2;s=Motor.State",
                      "ns=2;s=Pump.Flow", "ns=2;s=Pump.Speed", "ns=2;s=A.Inlet"}},  // a fragment of the URI, through nsu=
        {"inlet", {"ns=2;s=M.Inlet", "ns=2;s=Z.Inlet", "ns=2;s=A.Inlet"}},  // no path first, then by path
        {"temp", {"ns=2;i=10", "ns=2;i=9"}},            // equal path and label: by NodeId text
        {"i=2253", {"i=2253"}},                         // namespace 0 has no nsu= form of its own
        {"nothing like it", {}},
    };
    // The query goes in as typed; trimming blanks and folding case are part of what search_hits is
    // tested for.
    for (const auto& [query, expected] : cases) EXPECT_EQ(node_texts(address_space::search_hits(row, query).nodes), expected) << query;
}

TEST(PanelsSearch, ANamespaceWithoutUriIsFoundByItsOtherTexts) {
    auto row = plant_row();
    // The table now ends at index 0 while the nodes still refer to index 2. The search has to get
    // by without a URI for them and still match their labels and id texts.
    row.namespaces = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"http://opcfoundation.org/UA/"});
    EXPECT_TRUE(address_space::search_hits(row, "bench-pl").nodes.empty());
    EXPECT_EQ(node_texts(address_space::search_hits(row, "speed").nodes), Texts{"ns=2;s=Pump.Speed"});
}

TEST(PanelsSearch, BlankTextIsTheTreeAndCountLines) {
    // The no-break space U+00A0 counts as a blank too, and text made of blanks alone gives the
    // empty query.
    EXPECT_EQ(address_space::search_query(" \t\u00a0"), "");
    EXPECT_EQ(address_space::search_query("  Pump "), "pump");
    // 300 and 301 stand on either side of the limit: exactly 300 matches are shown in full, so the
    // line has no second part until there is one more.
    const std::pair<std::size_t, const char*> lines[] = {
        {0, "No browsed node matches"}, {1, "1 matches"}, {300, "300 matches"}, {301, "301 matches, the first 300 shown"},
        {12345, "12345 matches, the first 300 shown"}};
    for (const auto& [n, line] : lines) EXPECT_EQ(address_space::hits_line(n), line) << n;
}

TEST(PanelsSearch, TheMemoIsBuiltAgainWhenItsKeyMoves) {
    tessel_ui::Memory memory;
    const auto base = plant_row();
    // The results are compared as pointers here and below: an equal pointer means the memo was
    // reused, a different one that the search ran again, even where both would list the same
    // nodes.
    const auto kept = address_space::remembered_hits(memory, base, "speed");
    EXPECT_EQ(address_space::remembered_hits(memory, base, "speed"), kept) << "nothing moved";
    // This row has another index object with the same generation number, so the memo must go by
    // the generation and not by the index's address.
    auto same_generation = plant_row(5);
    EXPECT_EQ(address_space::remembered_hits(memory, same_generation, "speed"), kept) << "an index of the same generation";

    struct Move {
        const char* what;
        opc_ui::live::ConnSnapshot row;
        const char* text;
    };
    auto more_namespaces = plant_row();
    more_namespaces.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:halvex:local", "urn:halvex:bench-plant", "urn:x"});
    // Each move changes one part of the key and leaves the rest as in `base`. "speed " finds the
    // same nodes as "speed" once trimmed, yet it counts as a move because the memo keeps the text
    // as typed.
    Move moves[] = {
        {"a new generation", plant_row(6), "speed"},
        {"the namespace table grew", more_namespaces, "speed"},
        {"the text, even by a blank", plant_row(), "speed "},
    };
    for (Move& m : moves) {
        // A new memory for each move starts it from the result for `base`, so no earlier move can
        // affect it, and the entry behind `kept` in `memory` is left alone.
        tessel_ui::Memory fresh;
        const auto first = address_space::remembered_hits(fresh, base, "speed");
        const auto again = address_space::remembered_hits(fresh, m.row, m.text);
        EXPECT_NE(again, first) << m.what;
        EXPECT_EQ(again->query, m.text) << m.what;
        EXPECT_EQ(address_space::remembered_hits(fresh, m.row, m.text), again) << m.what << ": kept from then on";
    }
    // The row differs from `base` in its id alone. Asking for `base` again afterwards shows that
    // the result for "lab" did not push out the one for "plant".
    auto lab = plant_row();
    lab.id = "lab";
    const auto lab_hits = address_space::remembered_hits(memory, lab, "speed");
    EXPECT_EQ(lab_hits->conn, "lab");
    EXPECT_EQ(address_space::remembered_hits(memory, base, "speed"), kept) << "each connection keeps its own";
}

TEST(PanelsSearch, ResultRowFaces) {
    const auto row = plant_row();
    const auto& nodes = row.node_index->nodes;
    // The label "Flow rate" differs from the browse name "Flow", so the browse name is shown as
    // the alternative. The parent is the step before the last one of the path.
    const address_space::HitFace flow = address_space::hit_face(nodes.at(text_id("Pump.Flow")));
    EXPECT_EQ(flow.alternative, "Flow");
    EXPECT_EQ(flow.parent, "Pump");
    EXPECT_EQ(flow.path, "/Objects/2:Pump/2:Flow");
    const address_space::HitFace speed = address_space::hit_face(nodes.at(text_id("Pump.Speed")));
    EXPECT_FALSE(speed.alternative) << "the browse name equals the label";
    // The path of this node has a single step, so there is no earlier step to name as its parent.
    const address_space::HitFace server = address_space::hit_face(nodes.at(NodeId{0, std::uint32_t{2253}}));
    EXPECT_FALSE(server.parent) << "right under the Objects folder";
    // M.Inlet is the entry without a path, so neither a parent nor a path text can be made for it.
    const address_space::HitFace unplaced = address_space::hit_face(nodes.at(text_id("M.Inlet")));
    EXPECT_FALSE(unplaced.parent);
    EXPECT_FALSE(unplaced.path);
}

}  // namespace
