// The references pane in the headless harness over a pump's Browse answer: the count header, one
// grid row per reference with its direction, class icon, target and NodeId in the chosen notation,
// a click that selects a row and queues the open of its target, and the browsing, failed and empty
// states.
#include "screen_text.hpp"

#include <opc_ui/node_page/references_pane.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using opc_ui::proto::Notation;
using tessel_ui::Rect;
namespace icons = tessel_ui::icons;
namespace nodes = opc_ui::nodes;

constexpr float refs_row_height = 24;
constexpr float grid_header = 30;

opc_engine::engine::shared::ReferenceRow refs_pane_reference(std::string type, bool forward, NodeId target, std::string name, std::uint8_t node_class) {
    opc_engine::engine::shared::ReferenceRow r;
    r.reference_type = std::move(type);
    r.is_forward = forward;
    r.node = std::move(target);
    r.display_name.text = std::move(name);
    r.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    return r;
}

struct RefsPane {
    tessel_ui::testing::Harness h{{.display = {1280, 600}}};
    opc_ui::live::ConnSnapshot conn;
    nodes::ReferencesState references = nodes::ReferencesList{{
        refs_pane_reference("Organizes", false, NodeId{0, std::uint32_t{85}}, "Objects", 1),
        refs_pane_reference("HasComponent", true, NodeId{2, std::string("Pump.Speed")}, "Speed", 2),
        refs_pane_reference("HasComponent", true, NodeId{2, std::string("Pump.Start")}, "Start", 3),
        refs_pane_reference("HasTypeDefinition", true, NodeId{2, std::uint32_t{1001}}, "PumpType", 4),
    }};
    NodeId pump{2, std::string("Pump")};
    Notation notation = Notation::Index;
    opc_ui::node_page::NodeViewState state;
    std::vector<opc_ui::action::UiAction> queue;

    RefsPane() {
        conn.id = "plant";
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
    }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) { opc_ui::node_page::references_pane(ui, queue, conn, references, pump, notation, state); };
    }
    void draw() { h.frame(body()); }
    // The band of grid row `i`, under the count header and the grid's header strip.
    Rect row(std::size_t i) const {
        const float top = h.rect("count-header").max.y + grid_header + refs_row_height * static_cast<float>(i);
        return Rect({0, top + 1}, {1280, top + refs_row_height - 1});
    }
    std::string row_text(std::size_t i) const { return opc_ui_test::squeezed(h.text_in(row(i))); }
    std::string screen() const {
        std::string out;
        for (const auto& l : h.text_lines_in(Rect({0, 0}, {1280, 600})))
            if (const std::string s = opc_ui_test::squeezed(l); !s.empty()) out += s + "\n";
        return out;
    }
};

TEST(NodeRefsPane, EachReferenceIsOneRowUnderTheCountHeader) {
    RefsPane p;
    p.draw();
    EXPECT_EQ(opc_ui_test::squeezed(p.h.text_in(p.h.rect("count-header"))),
              "4referencesBrowse\u00b7BrowseDirectionBoth\u00b7ResultMask63")
        << "no button: the browse is not repeated from here";
    EXPECT_EQ(opc_ui_test::squeezed(p.h.text_in(Rect({0, p.h.rect("count-header").max.y}, {1280, p.row(0).min.y}))),
              "referencedirectiontargetnodeclass");
    const char* rows[] = {
        "OrganizesinverseObjectsi=85Object",
        "HasComponentforwardSpeedns=2;s=Pump.SpeedVariable",
        "HasComponentforwardStartns=2;s=Pump.StartMethod",
        "HasTypeDefinitionforwardPumpTypens=2;i=1001ObjectType",
    };
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.row_text(i), rows[i]) << p.screen();
    EXPECT_EQ(p.row_text(4), "") << "nothing below the list";
    // The class icon stands before the target's name.
    EXPECT_NE(p.h.text_in(p.row(0)).find(std::string(icons::box) + "Objects"), std::string::npos);
    EXPECT_NE(p.h.text_in(p.row(2)).find(std::string(icons::function_square) + "Start"), std::string::npos);
}

TEST(NodeRefsPane, TheNotationChangesOnlyTheNodeColumn) {
    RefsPane p;
    p.notation = Notation::Uri;
    p.draw();
    EXPECT_EQ(p.row_text(0), "OrganizesinverseObjectsi=85Object");
    EXPECT_EQ(p.row_text(1), "HasComponentforwardSpeednsu=urn:plant;s=Pump.SpeedVariable");
}

TEST(NodeRefsPane, AClickSelectsTheRowAndQueuesTheOpenOfItsTargetByIndexForm) {
    struct Case {
        std::size_t row;
        const char* node;
    };
    for (const Case c : {Case{1, "ns=2;s=Pump.Speed"}, Case{0, "i=85"}}) {
        RefsPane p;
        p.notation = Notation::Uri;
        p.draw();
        p.h.click(p.row(c.row).centre(), p.body());
        ASSERT_EQ(p.queue.size(), 1u) << c.node;
        const auto* open = std::get_if<opc_ui::action::OpenView>(&p.queue[0]);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->view, (opc_ui::state::ViewKey{opc_ui::state::ViewKey::Node{"plant", c.node}}));
        EXPECT_EQ(p.state.selected_reference, c.row);
    }
}

TEST(NodeRefsPane, ASelectionPastAShorterListFallsBackToItsLastRow) {
    RefsPane p;
    p.state.selected_reference = 9;
    p.draw();
    EXPECT_EQ(p.state.selected_reference, 3u);
}

TEST(NodeRefsPane, AnEmptyListShowsCountZeroAndAClickOpensNothing) {
    RefsPane p;
    p.references = nodes::ReferencesList{};
    p.state.selected_reference = 2;
    p.draw();
    EXPECT_TRUE(opc_ui_test::squeezed(p.h.text_in(p.h.rect("count-header"))).starts_with("0references"));
    EXPECT_EQ(p.state.selected_reference, 0u);
    p.h.click(p.row(0).centre(), p.body());
    EXPECT_TRUE(p.queue.empty());
    EXPECT_EQ(p.row_text(0), "");
}

TEST(NodeRefsPane, WhileBrowsingAndAfterAFailureOnlyTheEmptyStateShows) {
    struct Case {
        nodes::ReferencesState state;
        const char* text;
    };
    const Case cases[] = {
        {nodes::ReferencesNotYet{}, "Browsingthereferences\n"},
        {nodes::ReferencesFailed{"Bad_NodeIdUnknown"}, "Bad_NodeIdUnknown\nThereferencescouldnotbebrowsed.\n"},
    };
    for (const Case& c : cases) {
        RefsPane p;
        p.references = c.state;
        p.draw();
        EXPECT_EQ(p.screen(), c.text);
        EXPECT_FALSE(p.h.item("count-header").has_value());
        p.h.click({640, 300}, p.body());
        EXPECT_TRUE(p.queue.empty());
    }
}

}  // namespace
