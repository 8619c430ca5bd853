// The address-space panel drawn over a hand-made snapshot through the headless harness: the notes
// in place of the tree, tree and search mode by the stored text, where the server-search bar shows,
// and what the search field and the rows raise.
#include "screen_text.hpp"

#include <opc_ui/address_space/address_space.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace address_space = opc_ui::address_space;
using opc_core::NodeId;

// A connected server whose Objects folder holds a Station folder of `pumps` pumps, each named "Pump {n}".
opc_ui::live::Snapshot plant_with_pumps(std::size_t pumps) {
    // The index maps each node id to what is known of it. Children are listed by id only, so a
    // child also needs an entry of its own to have a label.
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    auto& objects = index->nodes[opc_ui::address_space::objects_folder()];
    objects.label = "Objects";
    objects.browse_name = "Objects";
    // 1 marks the children as browsed, so the list below is the whole truth. A node left without
    // this mark counts as not browsed yet and can still be expanded.
    objects.children_known = 1;
    objects.children = {NodeId{2, std::string("Station")}};
    // This reference stays in use while the loop adds the pumps to the same map, so the map must
    // not move its elements when it grows.
    auto& folder = index->nodes[NodeId{2, std::string("Station")}];
    folder.label = "Station";
    folder.browse_name = "Station";
    folder.node_class = opc_ui::nodes::EngineClass::Object;
    folder.type_name = "FolderType";
    folder.children_known = 1;
    folder.path = std::vector<opc_ui::items::PathStep>{{std::string("Station"), 2}};
    // Pump 0 gets the id "Station.P0", the label "Pump 0" and the browse name "P0".
    // `children_known` is deliberately not set here: the row tests rely on pumps whose children
    // are not browsed yet.
    for (std::size_t i = 0; i < pumps; ++i) {
        const NodeId pump{2, fmt::format("Station.P{}", i)};
        folder.children.push_back(pump);
        auto& p = index->nodes[pump];
        p.label = fmt::format("Pump {}", i);
        p.browse_name = fmt::format("P{}", i);
        p.node_class = opc_ui::nodes::EngineClass::Object;
        p.path = std::vector<opc_ui::items::PathStep>{{std::string("Station"), 2}, {fmt::format("P{}", i), 2}};
    }
    // Each different content carries a different generation: 3 here, 4 for the index with the
    // shared child.
    index->generation = 3;
    opc_ui::live::Snapshot snapshot;
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.is_connected = true;
    row.node_index = std::move(index);
    snapshot.connections.push_back(std::move(row));
    return snapshot;
}

// A connected server whose Objects folder holds A and B, both with the child P: P shows twice
// once all is expanded. P has no children when `p_browsed`, else its children are not browsed yet.
opc_ui::live::Snapshot plant_with_shared_child(bool p_browsed) {
    // Taken only for its connected row; the index inside is replaced as a whole below, so no
    // Station folder is left.
    opc_ui::live::Snapshot snapshot = plant_with_pumps(0);
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    const NodeId a{2, std::string("A")}, b{2, std::string("B")}, shared{2, std::string("P")};
    const auto add = [&](const NodeId& id, std::string label, std::vector<NodeId> children, bool browsed) {
        auto& node = index->nodes[id];
        // Runs from right to left: the text is moved into `browse_name` first and then copied from
        // there into `label`, so both hold it.
        node.label = node.browse_name = std::move(label);
        node.node_class = opc_ui::nodes::EngineClass::Object;
        node.children_known = browsed ? 1 : 0;
        node.children = std::move(children);
    };
    add(opc_ui::address_space::objects_folder(), "Objects", {a, b}, true);
    add(a, "A", {shared}, true);
    add(b, "B", {shared}, true);
    // One entry listed by both parents. The tree draws it on two lines, yet both stand for the
    // same node id.
    add(shared, "P", {}, p_browsed);
    index->generation = 4;
    snapshot.connections[0].node_index = std::move(index);
    return snapshot;
}

// Holds what the plug-in would keep between frames and draws the panel from it. Actions are only
// collected, never performed, so `expanded` and `search` change only when a test changes them.
struct AddressSpacePanel {
    opc_ui::live::Snapshot snapshot = plant_with_pumps(3);
    std::string conn = "plant";
    // Only the Objects folder starts open: Station shows as a row, its pumps do not.
    opc_ui::address_space::BrowseTree expanded{{"plant", opc_ui::address_space::objects_folder()}};
    std::string search;
    bool has_engine = true;
    address_space::TreeMemo memo;
    std::vector<opc_ui::action::UiAction> actions;
    tessel_ui::testing::Harness h;

    // The closure keeps `this`, so it works only as long as the panel stays where it is.
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            // Built anew in each frame, so a field changed between two draws counts from the next
            // one. The memo is the panel's own and lives on across frames.
            const address_space::BrowseInputs in{snapshot, conn, expanded, expanded.size(), search, false, nullptr, has_engine, memo};
            address_space::address_space(ui, in, actions);
        };
    }
    void draw() { h.frame(body()); }
    // Looks for the text inside single drawn lines, with both sides passed through `squeezed`. A
    // text that is broken over two lines is not found as a whole.
    bool reads(std::string_view text) const {
        const std::string wanted = opc_ui_test::squeezed(text);
        const auto lines = h.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
        return std::ranges::any_of(lines, [&](const std::string& l) {
            return opc_ui_test::squeezed(l).find(wanted) != std::string::npos;
        });
    }
    bool shows(std::string_view id) const { return h.item(id).has_value(); }
};

TEST(PanelsAddressSpace, NotesInPlaceOfTheTree) {
    struct Case {
        const char* conn;
        bool connected;
        bool engine;
        std::string_view note;
    };
    // Each case spoils one condition and leaves the other two in order: an unknown connection, a
    // session that is down, no engine. For the last note only the first 40 characters are sought,
    // as `reads` matches within one line.
    const Case cases[] = {
        {"elsewhere", true, true, address_space::no_connection_note},
        {"plant", false, true, address_space::no_session_note},
        {"plant", true, false, address_space::no_engine_note.substr(0, 40)},
    };
    for (const Case& c : cases) {
        AddressSpacePanel p;
        p.conn = c.conn;
        p.snapshot.connections[0].is_connected = c.connected;
        p.has_engine = c.engine;
        p.draw();
        EXPECT_TRUE(p.reads(c.note)) << c.note;
        // The note replaces the search field as well as the tree, so there is nothing left to type
        // into or to expand.
        EXPECT_FALSE(p.shows(address_space::search_hint)) << c.note;
        EXPECT_FALSE(p.shows("space:i=85")) << c.note;
        EXPECT_TRUE(p.actions.empty()) << c.note;
    }
}

TEST(PanelsAddressSpace, BlankTextKeepsTheTreeAndTextSearches) {
    AddressSpacePanel p;
    // Spaces and tabs alone do not count as a search, so the tree stays.
    p.search = "  \t";
    p.draw();
    EXPECT_TRUE(p.shows("space:i=85"));
    EXPECT_TRUE(p.shows("space:ns=2;s=Station"));
    EXPECT_FALSE(p.shows("space:ns=2;s=Station.P0")) << "Station is collapsed";
    EXPECT_FALSE(p.reads("matches"));
    EXPECT_FALSE(p.shows("Search the server")) << "no bar under the tree while no walk runs";

    // The match ignores case and leaves one of the three pumps, "Pump 1". It is listed even though
    // its folder is collapsed, because results do not depend on what is expanded.
    p.search = "PUMP 1";
    p.draw();
    EXPECT_TRUE(p.reads("1 matches"));
    EXPECT_TRUE(p.shows("space:ns=2;s=Station.P1"));
    EXPECT_FALSE(p.shows("space:i=85"));
    EXPECT_TRUE(p.shows("Search the server")) << "the bar always shows under the results";
}

TEST(PanelsAddressSpace, TheBarShowsUnderTheTreeWhileAWalkRuns) {
    AddressSpacePanel p;
    // Three fields of the row describe the walk on the server. The bar under the tree follows the
    // state, and its line is made from the other two: 1000 and 2 read "Searched 1,000 nodes" and
    // "depth 2".
    p.snapshot.connections[0].search_state = opc_ui::live::SearchState::Running;
    p.snapshot.connections[0].search_visited = 1000;
    p.snapshot.connections[0].search_depth = 2;
    p.draw();
    EXPECT_TRUE(p.shows("space:i=85"));
    EXPECT_TRUE(p.reads("Searched 1,000 nodes \u00b7 depth 2"));
    ASSERT_TRUE(p.shows("Stop"));
    // The click is given the panel's body because it needs frames of its own to take effect; the
    // action lands in the same list as with `draw`.
    p.h.click(p.h.item("Stop")->rect.centre(), p.body());
    ASSERT_EQ(p.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<opc_ui::action::StopSearch>(p.actions[0]));

    // The counts are left as they were, so only the change of state can make the bar go.
    p.snapshot.connections[0].search_state = opc_ui::live::SearchState::StoppedByUser;
    p.draw();
    EXPECT_FALSE(p.shows("Stop"));
    EXPECT_FALSE(p.reads("was stopped")) << "an ended walk leaves the tree alone";
}

TEST(PanelsAddressSpace, MoreThanThreeHundredMatchesSayHowManyAreShown) {
    // The two sides of the limit: exactly 300 results are all shown and need no further words,
    // while one more brings the second half of the line.
    const std::pair<std::size_t, const char*> cases[] = {{300, "300 matches"}, {301, "301 matches, the first 300 shown"}};
    for (const auto& [pumps, line] : cases) {
        AddressSpacePanel p;
        p.snapshot = plant_with_pumps(pumps);
        // The trailing space is part of the search and still fits labels such as "Pump 0". Station
        // and Objects do not match, so the count equals the number of pumps.
        p.search = "pump ";
        p.draw();
        EXPECT_TRUE(p.reads(line)) << line;
        EXPECT_TRUE(p.shows("space:ns=2;s=Station.P0")) << line;
    }
}

TEST(PanelsAddressSpace, AnEditOfTheFieldIsQueued) {
    AddressSpacePanel p;
    p.draw();
    // The frame drawn before gives the field a place to be clicked; the click then moves the
    // keyboard there, so that the typed text reaches it.
    ASSERT_TRUE(p.h.click_item(address_space::search_hint, [&] { p.draw(); }));
    // Drops anything the click itself may have raised, so that what remains comes from typing.
    p.actions.clear();
    p.h.type_text("p1");
    p.draw();
    ASSERT_FALSE(p.actions.empty());
    const auto* set = std::get_if<opc_ui::action::SetBrowseFilter>(&p.actions.back());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->text, "p1");
    // The action was not performed and `p.search` is still empty, so the panel stays in tree mode
    // in spite of what was typed.
    EXPECT_TRUE(p.shows("space:i=85")) << "the stored text decides the mode";
}

TEST(PanelsAddressSpace, RowClicksExpandOrOpen) {
    AddressSpacePanel p;
    p.draw();
    // Station's children are known and not empty, so a click on its row asks to open it and does
    // not go to its page.
    ASSERT_TRUE(p.h.click_item("space:ns=2;s=Station", [&] { p.draw(); }));
    ASSERT_EQ(p.actions.size(), 1u) << "a folder with children toggles";
    const auto* toggle = std::get_if<opc_ui::action::ToggleBrowseNode>(&p.actions[0]);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->node, (NodeId{2, std::string("Station")}));
    EXPECT_EQ(toggle->conn, "plant");

    // The test carries out the toggle itself, as nothing here performs actions. Only then do the
    // pumps have rows to click.
    p.expanded.insert({"plant", NodeId{2, std::string("Station")}});
    p.actions.clear();
    ASSERT_TRUE(p.h.click_item("space:ns=2;s=Station.P2", [&] { p.draw(); }));
    ASSERT_EQ(p.actions.size(), 1u) << "a pump whose children are not browsed yet expands too";
    EXPECT_TRUE(std::holds_alternative<opc_ui::action::ToggleBrowseNode>(p.actions[0]));

    // The change is made on a copy that then replaces the old index, with the generation raised
    // from 3 to 4. The memo has already seen generation 3 in the earlier frames.
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>(*p.snapshot.connections[0].node_index);
    // Browsed and with an empty list: now it is certain that the pump has no children, and the
    // same click means something else.
    index->nodes[NodeId{2, std::string("Station.P2")}].children_known = 1;
    ++index->generation;
    p.snapshot.connections[0].node_index = index;
    p.actions.clear();
    ASSERT_TRUE(p.h.click_item("space:ns=2;s=Station.P2", [&] { p.draw(); }));
    ASSERT_EQ(p.actions.size(), 1u);
    const auto* open = std::get_if<opc_ui::action::OpenView>(&p.actions[0]);
    ASSERT_NE(open, nullptr) << "a pump without children opens its page";
    EXPECT_EQ(open->view, opc_ui::state::ViewKey(opc_ui::state::ViewKey::Node{"plant", "ns=2;s=Station.P2"}));
}

// With both parents open the child P gets its two lines, one under each.
void open_a_and_b(AddressSpacePanel& p) {
    for (const char* name : {"A", "B"}) p.expanded.insert({"plant", NodeId{2, std::string(name)}});
}

// Clicks the tree's line `line` (0 for the Objects folder), as drawn in a frame drawn first.
void click_line(AddressSpacePanel& p, int line) {
    p.draw();
    // A failed assertion leaves only this helper and the calling test goes on; it then fails at
    // its own count of actions.
    ASSERT_TRUE(p.shows("space:ns=2;s=A"));
    const tessel_ui::Rect top = p.h.rect("space:i=85");
    const float pitch = p.h.rect("space:ns=2;s=A").centre().y - top.centre().y;
    p.h.click({top.centre().x, top.centre().y + pitch * float(line)}, p.body());
}

// The lines read Objects, A, P, B, P; P's second line is recorded with "#2" after its NodeId.
struct SharedLine {
    int line;
    std::string_view id;
};
constexpr SharedLine shared_lines[] = {{2, "space:ns=2;s=P"}, {4, "space:ns=2;s=P#2"}};

TEST(PanelsAddressSpace, AClickOnEitherLineOfANodeShownTwiceOpensItsPageOnce) {
    for (const SharedLine& shared : shared_lines) {
        // A fresh panel for each line, so that the focus, the memo and the actions of the first
        // round cannot affect the second.
        AddressSpacePanel p;
        p.snapshot = plant_with_shared_child(true);
        open_a_and_b(p);
        click_line(p, shared.line);
        // The count is the point here: two lines for the same node must not both answer one click,
        // which would give two actions.
        ASSERT_EQ(p.actions.size(), 1u) << shared.id;
        const auto* open = std::get_if<opc_ui::action::OpenView>(&p.actions[0]);
        ASSERT_NE(open, nullptr) << shared.id;
        EXPECT_EQ(open->view, opc_ui::state::ViewKey(opc_ui::state::ViewKey::Node{"plant", "ns=2;s=P"})) << shared.id;
    }
}

TEST(PanelsAddressSpace, SpaceOnEitherLineOfANodeShownTwiceTogglesItOnce) {
    for (const SharedLine& shared : shared_lines) {
        AddressSpacePanel p;
        p.snapshot = plant_with_shared_child(false);  // P can expand
        open_a_and_b(p);
        // The click raises a toggle too, but nobody performs it, so P stays closed and the five
        // lines keep their places.
        click_line(p, shared.line);
        // Up and back down: the keyboard holds the line.
        for (const tessel_ui::Key key : {tessel_ui::Key::Up, tessel_ui::Key::Down}) {
            p.h.press_key(key);
            p.draw();
            p.draw();
        }
        ASSERT_TRUE(p.shows(shared.id)) << shared.id;
        // Confirms that the keyboard came back to the very line that was clicked. For the second
        // line this is the id ending in "#2", not the first line of the same node.
        ASSERT_TRUE(p.h.item(shared.id)->has_focus) << shared.id;
        // The click's own toggle is still in the list; without this the count below would include
        // it.
        p.actions.clear();
        p.h.press_key(tessel_ui::Key::Space);
        p.draw();
        p.draw();
        ASSERT_EQ(p.actions.size(), 1u) << shared.id;
        const auto* toggle = std::get_if<opc_ui::action::ToggleBrowseNode>(&p.actions[0]);
        ASSERT_NE(toggle, nullptr) << shared.id;
        // The action names the plain node id. The "#2" belongs to the drawn row alone and never
        // reaches the action.
        EXPECT_EQ(toggle->node, (NodeId{2, std::string("P")})) << shared.id;
    }
}

}  // namespace
