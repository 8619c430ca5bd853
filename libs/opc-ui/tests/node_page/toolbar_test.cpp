// The read node page's header in the headless harness: the sections offered and the one shown,
// kept per view across frames; the toolbar's buttons by node and width; and the action each button
// or menu row queues.
#include "node_page_fixture.hpp"

#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

namespace {

using node_page_fixture::NodeId;
using node_page_fixture::backwash;
using node_page_fixture::filter;
namespace items = opc_ui::node_page;
using node_page_fixture::subscription;
using node_page_fixture::summary_of;
using node_page_fixture::variable;
namespace action = opc_ui::action;

// The left end of the header row up to where `word` has been painted in full: a click a little
// before that lands on the word's segment.
float word_end(const tessel_ui::testing::Harness& h, std::string_view word) {
    for (float x = 0; x < 1100; x += 2) {
        const std::string seen = opc_ui_test::squeezed(h.text_in(tessel_ui::Rect({0, 0}, {x, items::node_header_height})));
        if (seen.find(word) != std::string::npos) return x;
    }
    return -1;
}

void click_section(node_page_fixture::Page& p, std::string_view word) {
    const float x = word_end(p.h, word);
    ASSERT_GT(x, 0) << word << "\n" << p.screen();
    p.h.click({x - 12, items::node_header_height / 2}, p.body());
}

std::string toolbar_header(const node_page_fixture::Page& p) {
    return opc_ui_test::squeezed(p.h.text_in(tessel_ui::Rect({0, 0}, {1100, items::node_header_height})));
}

TEST(NodePageToolbar, AVariablesHeaderAndItsButtons) {
    node_page_fixture::Page p;
    p.conn().subscriptions = {subscription(1, "Fast trend"), subscription(2, "Alarms", 1, 1), subscription(3, "Demo", 0)};
    p.record(node_page_fixture::setpoint, variable(0x05));
    p.draw();
    const std::string row = toolbar_header(p);
    EXPECT_NE(row.find("AttributesReferences"), std::string::npos) << row;
    EXPECT_EQ(row.find("Call"), std::string::npos) << "a Variable has nothing to call: " << row;
    EXPECT_NE(row.find("CopyNodeId"), std::string::npos) << row;
    EXPECT_NE(row.find("AddtoFasttrend"), std::string::npos) << "the alarms and the demo subscriptions are not offered";
    EXPECT_NE(row.find("History"), std::string::npos) << "AccessLevel 0x05 has HistoryRead";
    EXPECT_TRUE(p.h.item("count-header")) << "the attributes section below\n" << p.screen();
    EXPECT_GE(p.h.rect("count-header").min.y, items::node_header_height) << "under the header";
    EXPECT_TRUE(p.queue.empty());

    p.click("Add to Fast trend");
    ASSERT_EQ(p.queue.size(), 1u);
    const auto* added = std::get_if<action::AddNodeToSubscription>(&p.queue[0]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sub, opc_engine::SubId{1});
    EXPECT_EQ(added->conn, "plc");
    EXPECT_EQ(added->node, "ns=2;s=Dosing.Setpoint") << "the text the view was opened with";
    EXPECT_EQ(added->label, "Setpoint");

    p.queue.clear();
    p.click("Copy NodeId");
    ASSERT_EQ(p.queue.size(), 1u);
    const auto* copied = std::get_if<action::CopyText>(&p.queue[0]);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->label, "NodeId (Namespace URI)");
    EXPECT_EQ(copied->text, "nsu=urn:plant;s=Dosing.Setpoint");

    p.queue.clear();
    p.click("History");
    ASSERT_EQ(p.queue.size(), 1u);
    const auto* history = std::get_if<action::OpenHistory>(&p.queue[0]);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->conn, "plc");
    EXPECT_EQ(history->node, "ns=2;s=Dosing.Setpoint");

    p.queue.clear();
    p.click("Add tag");
    ASSERT_EQ(p.queue.size(), 1u);
    const auto* tag = std::get_if<action::AddProjectTag>(&p.queue[0]);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->node, node_page_fixture::setpoint);
    EXPECT_EQ(tag->text, "Setpoint");
}

TEST(NodePageToolbar, ButtonsByAccessAndSubscriptions) {
    struct Case {
        const char* name;
        std::uint8_t access;
        bool historizing;
        std::vector<opc_ui::items::SubscriptionRow> subscriptions;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"no history, no subscription", 0x01, false, {}, {"CopyNodeId"}, {"History", "Addto"}},
        {"historizing", 0x01, true, {}, {"History"}, {"Addto"}},
        {"two subscriptions", 0x01, false, {subscription(1, "Fast trend"), subscription(4, "Slow")},
         {"Addtosubscription"}, {"AddtoFast", "History"}},
        {"only the alarms subscription", 0x05, false, {subscription(2, "Alarms", 1, 1)}, {"History"}, {"Addto"}},
    };
    for (const Case& c : cases) {
        node_page_fixture::Page p;
        p.conn().subscriptions = c.subscriptions;
        p.record(node_page_fixture::setpoint, variable(c.access, c.historizing));
        p.draw();
        const std::string row = toolbar_header(p);
        for (const std::string& s : c.shown) EXPECT_NE(row.find(s), std::string::npos) << c.name << ": " << row;
        for (const std::string& s : c.absent) EXPECT_EQ(row.find(s), std::string::npos) << c.name << ": " << row;
    }
}

TEST(NodePageToolbar, NarrowPagesShowGlyphsOnly) {
    node_page_fixture::Page p(759);
    p.conn().subscriptions = {subscription(1, "Fast trend")};
    p.record(node_page_fixture::setpoint, variable(0x05));
    p.draw();
    const std::string row = toolbar_header(p);
    for (const char* gone : {"CopyNodeId", "AddtoFasttrend", "History"})
        EXPECT_EQ(row.find(gone), std::string::npos) << gone << ": " << row;
    EXPECT_TRUE(p.h.item("Copy NodeId")) << "the button is there, its label is its tooltip";
}

TEST(NodePageToolbar, TwoSubscriptionsOpenAMenu) {
    node_page_fixture::Page p;
    p.conn().subscriptions = {subscription(1, "Fast trend"), subscription(4, "Slow")};
    p.record(node_page_fixture::setpoint, variable(0x01));
    p.draw();
    p.open("Add to subscription");
    EXPECT_TRUE(p.queue.empty()) << "the button only opens the menu";
    p.click("Slow");
    ASSERT_EQ(p.queue.size(), 1u) << p.screen();
    const auto* added = std::get_if<action::AddNodeToSubscription>(&p.queue[0]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sub, opc_engine::SubId{4});

    p.queue.clear();
    p.draw();
    p.open("Add to subscription");
    p.click("New subscription\u2026");
    ASSERT_EQ(p.queue.size(), 1u) << p.screen();
    const auto* created = std::get_if<action::OpenNewSubscriptionDialog>(&p.queue[0]);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->conn, "plc");
    EXPECT_EQ(created->nodes, std::vector<NodeId>{node_page_fixture::setpoint});
}

TEST(NodePageToolbar, TwoSubscriptionsOfOneNameEachTakeTheirOwnRow) {
    node_page_fixture::Page p;
    p.conn().subscriptions = {subscription(1, "Trend"), subscription(2, "Trend"), subscription(4, "Slow")};
    p.record(node_page_fixture::setpoint, variable(0x01));
    p.draw();
    p.open("Add to subscription");
    // The harness finds the first row of a label; the second sits halfway to the row after it.
    const tessel_ui::Rect first = p.h.rect("Trend");
    const tessel_ui::Rect after = p.h.rect("Slow");
    const ImVec2 second{first.centre().x, (first.centre().y + after.centre().y) / 2};
    ASSERT_GT(second.y, first.max.y);
    ASSERT_LT(second.y, after.min.y);
    p.h.click(second, p.body());
    ASSERT_EQ(p.queue.size(), 1u) << p.screen();
    const auto* added = std::get_if<action::AddNodeToSubscription>(&p.queue[0]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sub, opc_engine::SubId{2});
}

TEST(NodePageToolbar, AMethodOpensOnCallAndKeepsTheSectionChosen) {
    node_page_fixture::Page p;
    p.node_text = "ns=2;s=Filtration.F201.StartBackwash";
    p.record(backwash, summary_of(backwash, "StartBackwash", 3));
    p.draw();
    EXPECT_NE(toolbar_header(p).find("AttributesReferencesCall"), std::string::npos) << toolbar_header(p);
    EXPECT_TRUE(p.shows("Findingtheobjectthismethodbelongsto.")) << "the Call section first\n" << p.screen();
    EXPECT_FALSE(p.h.item("Add tag")) << "a Method is no tag";

    click_section(p, "References");
    p.draw();
    EXPECT_FALSE(p.shows("Findingtheobjectthismethodbelongsto.")) << p.screen();
    EXPECT_TRUE(p.shows("Browsingthereferences")) << "the references section, still browsing\n" << p.screen();
    // Another node's page in between, then this one again: still References.
    const std::string kept = p.node_text;
    p.node_text = "ns=2;s=Dosing.Setpoint";
    p.record(node_page_fixture::setpoint, variable(0x01));
    p.draw();
    p.node_text = kept;
    p.draw();
    EXPECT_FALSE(p.shows("Findingtheobjectthismethodbelongsto.")) << p.screen();
    click_section(p, "Call");
    p.draw();
    EXPECT_TRUE(p.shows("Findingtheobjectthismethodbelongsto.")) << p.screen();
}

TEST(NodePageToolbar, AnObjectNeverShowsCall) {
    node_page_fixture::Page p;
    p.node_text = "ns=2;s=Filtration.F201";
    p.record(filter, summary_of(filter, "F201", 1));
    p.draw();
    EXPECT_EQ(toolbar_header(p).find("Call"), std::string::npos) << toolbar_header(p);
    EXPECT_FALSE(p.h.item("History"));
    EXPECT_FALSE(p.h.item("Add tag"));
    EXPECT_TRUE(p.h.item("Copy NodeId"));
}

}  // namespace
