// The node page's header buttons: which a node gets by its class, history access and the
// connection's subscriptions, how they shrink below 760 px, and the actions their clicks queue.
#include <opc_ui/node_page/header.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
using ButtonKind = opc_ui::node_page::NodeButtonKind;

// Tests the header's buttons as plain data, with nothing drawn. node_buttons turns the facts about
// a node into a list of buttons, node_button_hover gives the hover text for one of them, and
// node_menu_actions turns the clicks of one frame into actions on a target. The expected lists fix
// the order of the buttons as well as their labels, so a new or moved button shows up here.
opc_ui::items::SubscriptionRow refs_sub(std::string name, std::uint32_t id) {
    opc_ui::items::SubscriptionRow s;
    s.name = std::move(name);
    s.sub_id = opc_engine::SubId{id};
    return s;
}

// "label" for a drawn label, "[label]" for an icon-only button.
std::vector<std::string> refs_shown(const std::vector<opc_ui::node_page::NodeButton>& buttons) {
    std::vector<std::string> out;
    // Label and form go into one string, so a single comparison of lists covers order, wording and
    // shrinking. An icon-only button still carries its label.
    for (const auto& b : buttons) out.push_back(b.icon_only ? "[" + b.label + "]" : b.label);
    return out;
}

TEST(NodeActionRow, ButtonsByClassHistoryAndSubscriptions) {
    const std::vector<opc_ui::items::SubscriptionRow> none;
    const std::vector<opc_ui::items::SubscriptionRow> one{refs_sub("Fast", 1)};
    const std::vector<opc_ui::items::SubscriptionRow> two{refs_sub("Fast", 1), refs_sub("Slow", 2)};
    struct Case {
        const char* name;
        // In order: the class, the historizing flag, the access level if known, the subscriptions
        // and the width in pixels.
        opc_ui::node_page::NodeButtonFacts facts;
        std::vector<std::string> buttons;
    };
    // History needs the historizing flag or the 0x04 bit of the access level: 0x05 has that bit,
    // 0x03 does not. The Object and the Method have both and still get just the copy button,
    // because the class rules out the rest. One subscription puts its name in the label, two give
    // the general wording, none gives no button. The widths 759 and 760 pin both sides of the
    // limit at which labels give way to icons.
    const Case cases[] = {
        {"an Object", {opc_ui::nodes::EngineClass::Object, true, 0x05, two, 900}, {"Copy NodeId"}},
        {"a plain Variable", {opc_ui::nodes::EngineClass::Variable, false, 0x03, none, 900}, {"[Add tag]", "Copy NodeId"}},
        {"a historizing Variable", {opc_ui::nodes::EngineClass::Variable, true, std::nullopt, none, 900}, {"[Add tag]", "Copy NodeId", "History"}},
        {"history-readable by access level", {opc_ui::nodes::EngineClass::Variable, false, 0x05, none, 900}, {"[Add tag]", "Copy NodeId", "History"}},
        {"one subscription", {opc_ui::nodes::EngineClass::Variable, false, 0x01, one, 900}, {"[Add tag]", "Copy NodeId", "Add to Fast"}},
        {"two subscriptions", {opc_ui::nodes::EngineClass::Variable, false, 0x01, two, 900}, {"[Add tag]", "Copy NodeId", "Add to subscription"}},
        {"narrow", {opc_ui::nodes::EngineClass::Variable, true, 0x05, two, 759}, {"[Add tag]", "[Copy NodeId]", "[Add to subscription]", "[History]"}},
        {"just wide enough", {opc_ui::nodes::EngineClass::Variable, false, 0x01, one, 760}, {"[Add tag]", "Copy NodeId", "Add to Fast"}},
        {"a narrow Method", {opc_ui::nodes::EngineClass::Method, true, 0x05, two, 300}, {"[Copy NodeId]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(refs_shown(opc_ui::node_page::node_buttons(c.facts)), c.buttons) << c.name;
}

TEST(NodeActionRow, HoverTextsOfIconOnlyButtons) {
    const std::vector<opc_ui::items::SubscriptionRow> one{refs_sub("Fast", 1)};
    const auto wide = opc_ui::node_page::node_buttons({opc_ui::nodes::EngineClass::Variable, true, std::nullopt, one, 900});
    const auto narrow = opc_ui::node_page::node_buttons({opc_ui::nodes::EngineClass::Variable, true, std::nullopt, one, 500});
    // The checks below use fixed positions, so a list of another length has to stop the test
    // before an index runs past its end. The order is tag, copy, subscription, history.
    ASSERT_EQ(wide.size(), 4U);
    ASSERT_EQ(narrow.size(), 4U);
    // The tag button is icon-only at both widths, so it has a hover text in both. That text ends
    // in an ellipsis which the label itself lacks.
    EXPECT_EQ(opc_ui::node_page::node_button_hover(wide[0]), "Add tag…");
    EXPECT_EQ(opc_ui::node_page::node_button_hover(narrow[0]), "Add tag…");
    // A drawn label already says it all, so the wide copy button has no hover text; the narrow one
    // shows its label instead.
    EXPECT_EQ(opc_ui::node_page::node_button_hover(wide[1]), std::nullopt);
    EXPECT_EQ(opc_ui::node_page::node_button_hover(narrow[1]), "Copy NodeId");
    EXPECT_EQ(opc_ui::node_page::node_button_hover(narrow[2]), "Add to Fast");
    EXPECT_EQ(opc_ui::node_page::node_button_hover(narrow[3]), "History");
}

// One frame's results with one click set by `click`.
template <class Click>
opc_ui::node_page::NodeMenuResult after(Click click) {
    // Starts with nothing clicked and lets the callback set one field by reference, so each result
    // below stands for a single click.
    opc_ui::node_page::NodeMenuResult result;
    click(result);
    return result;
}

TEST(NodeActionRow, ClicksQueueTheirActions) {
    const opc_core::NodeId speed{2, std::string("Pump.Speed")};
    // The target holds the node in three forms, and the actions differ in which they take: copying
    // uses the URI text, subscribing and history the index text, the tag and the new subscription
    // dialog the NodeId itself.
    const opc_ui::node_page::NodeMenuTarget target{"plant", speed, "ns=2;s=Pump.Speed", "nsu=urn:plant;s=Pump.Speed", "Speed"};

    const auto nothing = opc_ui::node_page::node_menu_actions({}, target);
    EXPECT_TRUE(nothing.empty());

    const auto copied = opc_ui::node_page::node_menu_actions(after([](auto& r) { r.copy_node_id = true; }), target);
    ASSERT_EQ(copied.size(), 1U);
    const auto& copy = std::get<action::CopyText>(copied[0]);
    EXPECT_EQ(copy.label, "NodeId (Namespace URI)");
    // The URI form is the one to paste elsewhere, since a namespace index depends on the order of
    // the server's NamespaceArray.
    EXPECT_EQ(copy.text, "nsu=urn:plant;s=Pump.Speed");

    const auto tagged = opc_ui::node_page::node_menu_actions(after([](auto& r) { r.add_tag = true; }), target);
    ASSERT_EQ(tagged.size(), 1U);
    EXPECT_EQ(std::get<action::AddProjectTag>(tagged[0]).node, speed);
    EXPECT_EQ(std::get<action::AddProjectTag>(tagged[0]).conn, "plant");

    const auto added = opc_ui::node_page::node_menu_actions(after([](auto& r) { r.chosen_subscription = opc_engine::SubId{2}; }), target);
    ASSERT_EQ(added.size(), 1U);
    const auto& add = std::get<action::AddNodeToSubscription>(added[0]);
    // The choice is passed on as the subscription's id, not as its place in a list.
    EXPECT_EQ(add.sub, opc_engine::SubId{2});
    EXPECT_EQ(add.node, "ns=2;s=Pump.Speed") << "the dispatcher parses the index form back";
    EXPECT_EQ(add.label, "Speed");

    const auto fresh = opc_ui::node_page::node_menu_actions(after([](auto& r) { r.new_subscription = true; }), target);
    ASSERT_EQ(fresh.size(), 1U);
    const auto& dialog = std::get<action::OpenNewSubscriptionDialog>(fresh[0]);
    EXPECT_EQ(dialog.conn, std::optional<std::string>("plant"));
    // The dialog takes a list of nodes, so one click gives a list with this node alone.
    EXPECT_EQ(dialog.nodes, action::NodeIds{speed});

    const auto history = opc_ui::node_page::node_menu_actions(after([](auto& r) { r.history = true; }), target);
    ASSERT_EQ(history.size(), 1U);
    EXPECT_EQ(std::get<action::OpenHistory>(history[0]).node, "ns=2;s=Pump.Speed");
}

}  // namespace
