/*
 * Draws the demo's browse tree, certificate section and tab page into a 400 by 700 test window and
 * checks what they paint and which requests they raise. Some checks call the free functions that
 * supply the rows, others draw a panel through the harness: one frame lays out the items, and
 * rectangles looked up from it steer the mouse in later frames. A click is judged by the request
 * it leaves in the context fixture. Googletest builds the harness and that fixture anew for each
 * test, so no click or typed text carries over.
 */
#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/views/browse_panel.hpp>
#include <halvex/demo/views/certificates.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvex;
using halvex_test::CtxFixture;
using tessel_ui::Rect;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace icons = tessel_ui::icons;

class DemoPanels : public ::testing::Test {
protected:
    // What the frame reads, wrapped lines joined (spaces paint nothing).
    bool shows(std::string_view text) const {
        // The lines are joined without a separator, so callers write the expected text without
        // spaces: "waiting for review" is looked up as "waitingforreview". A match may therefore
        // run across a line wrap.
        std::string all;
        for (const auto& line : h.text_lines_in(Rect({0, 0}, {400, 700}))) all += line;
        return all.find(text) != std::string::npos;
    }
    // The size equals the rectangle that shows() reads; a larger window would paint text that
    // shows() does not see.
    Harness h{tessel_ui::testing::HarnessOptions{{400, 700}}};
    CtxFixture f;
};

TEST_F(DemoPanels, TheBrowseTreeOfEachKind) {
    const auto ua = demo::browse_tree(ProtocolKind::OpcUa);
    ASSERT_EQ(ua.size(), 14u);
    EXPECT_EQ(ua[3].label, "Speed");
    EXPECT_EQ(ua[3].depth, 3u);
    EXPECT_EQ(ua[3].kind, 2) << "a leaf";
    EXPECT_EQ(ua[7].kind, 0) << "P102 is closed";
    const auto mq = demo::browse_tree(ProtocolKind::Mqtt);
    ASSERT_EQ(mq.size(), 12u);
    EXPECT_EQ(mq.back().label, "$SYS");
    EXPECT_EQ(demo::browse_tree(ProtocolKind::Modbus).size(), mq.size()) << "Modbus shows the topic tree";
}

TEST_F(DemoPanels, BrowseSearchKeepsItsTextAndFiltersTheKindsTree) {
    demo::DemoProtocol demo(ProtocolKind::OpcUa, 0);
    auto panel = [&](Ui& ui) { demo.browse_panel(f.ctx, "no such connection", ui); };
    h.frame(panel);
    EXPECT_TRUE(h.item("Objects")) << "the tree does not depend on the connection";
    EXPECT_TRUE(h.item("MotorCurrent"));
    EXPECT_TRUE(shows("Right-clickavariabletoaddittoasubscription."));
    h.click(h.rect("Search nodes").centre(), panel);
    // Typed in capitals on purpose: the match with "Speed" and "SpeedSetpoint" must ignore case.
    h.type_text("SPEED");
    h.frame(panel);
    h.frame(panel);
    EXPECT_TRUE(h.item("Speed"));
    EXPECT_TRUE(h.item("SpeedSetpoint"));
    // "Objects" is an ancestor in the tree, yet it goes too: a search lists the matching nodes
    // without their parents.
    EXPECT_FALSE(h.item("Objects"));
    EXPECT_FALSE(h.item("MotorCurrent"));
    // A different connection id is passed here, and the filter still applies, because the text
    // belongs to the demo object and not to a connection.
    h.frame([&](Ui& ui) { demo.browse_panel(f.ctx, "wtp", ui); });
    EXPECT_FALSE(h.item("Objects")) << "the search stays for the run";
}

TEST_F(DemoPanels, ADoubleClickOnABrowsedLeafExplains) {
    std::string filter;
    auto panel = [&](Ui& ui) { demo::show_browse_panel(ui, f.ctx, ProtocolKind::Mqtt, filter); };
    h.frame(panel);
    EXPECT_TRUE(h.item("Search topics"));
    EXPECT_TRUE(shows("Right-clickatopictosubscribeorpublish."));
    h.move_mouse(h.rect("cold-room-2").centre());
    // The mouse stays where it was moved, so both presses hit the same leaf. Press and release
    // each get a frame of their own, and the frame after the loop handles the last release.
    for (int i = 0; i < 2; ++i) {
        h.frame(panel);
        h.mouse_down();
        h.frame(panel);
        h.mouse_up();
    }
    h.frame(panel);
    // Two clicks must yield one toast, not one per click.
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<request::ShowToast>(f.requests[0]).title, "cold-room-2");
}

TEST_F(DemoPanels, CertificatesOfEachKind) {
    EXPECT_TRUE(demo::certificate_groups(ProtocolKind::Modbus).empty());
    const auto ua = demo::certificate_groups(ProtocolKind::OpcUa);
    ASSERT_EQ(ua.size(), 4u);
    EXPECT_EQ(ua[2].header, "Trusted servers");
    EXPECT_EQ(ua[2].trailing, "4");
    EXPECT_EQ(ua[2].rows.size(), 4u) << "the count in the header is the rows'";
    EXPECT_EQ(ua[2].rows[0].label, "CN=" + std::string(demo::fixture::hosts::scada));
    EXPECT_EQ(ua[0].rows[0].colour, std::nullopt) << "muted";
    const auto mq = demo::certificate_groups(ProtocolKind::Mqtt);
    ASSERT_EQ(mq.size(), 2u);
    EXPECT_EQ(mq[0].rows[1].label, "CN=" + std::string(demo::fixture::hosts::telemetry));

    demo::DemoProtocol demo(ProtocolKind::OpcUa, 0);
    h.frame([&](Ui& ui) { demo.certificates_section(f.ctx, ui); });
    EXPECT_TRUE(shows("OPCUA\u00b7Applicationinstance"));
    EXPECT_TRUE(shows("waitingforreview"));
    EXPECT_TRUE(h.item("CN=Water Plant CA"));
    // The row's height is combined with the full window width, so the expiry date has to stand on
    // the same row as the name.
    const auto row = h.rect("CN=lab-plc-1");
    EXPECT_NE(h.text_in(Rect({0, row.min.y}, {400, row.max.y})).find("to2045-06-05"), std::string::npos);
}

TEST_F(DemoPanels, TheTabPageNamesTheMissingPlugin) {
    demo::DemoProtocol demo(ProtocolKind::OpcUa, 0);
    h.frame([&](Ui& ui) { demo.show_tab(f.ctx, TabKey::with_target("server", "wtp"), ui); });
    EXPECT_TRUE(shows("Server\u00b7TreatmentSCADA"));
    EXPECT_TRUE(shows("Demoprotocol:thisOPCUAviewcomeswithcrates/opc-ui."));
    // A target that matches no connection still draws a page, headed "Workspace" instead of the
    // connection's name.
    h.frame([&](Ui& ui) { demo.show_tab(f.ctx, TabKey::with_target("server", "nobody"), ui); });
    EXPECT_TRUE(shows("Workspace"));
}

}  // namespace
