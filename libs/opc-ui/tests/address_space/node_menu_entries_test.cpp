// The entries of an address-space row's menu for each kind of node and connection, and what each
// entry asks the dispatcher to do with the node.
#include <opc_ui/address_space/row_parts.hpp>

#include <hvx_core/overloaded.hpp>

#include <opc_core/nodeid/text.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace action = opc_ui::action;
namespace address_space = opc_ui::address_space;
using opc_core::NodeId;
using Texts = std::vector<std::string>;

constexpr opc_ui::nodes::EngineClass object_node_class = opc_ui::nodes::EngineClass::Object, variable_node_class = opc_ui::nodes::EngineClass::Variable,
                                  method_node_class = opc_ui::nodes::EngineClass::Method;

// The defaults make a live data subscription, the kind that gets an "Add to" entry on a variable.
// Clearing live_flag or setting events makes one that the menu must leave out.
items::SubscriptionRow menu_subscription(std::string name, std::uint32_t id, bool live_flag = true, bool events = false) {
    items::SubscriptionRow s;
    s.name = std::move(name);
    s.sub_id = opc_engine::SubId{id};
    s.live = live_flag ? 1 : 0;
    s.is_events = events ? 1 : 0;
    return s;
}

// The defaults describe a connected session without a guard. The position in the namespace list is
// the namespace index, so a node of namespace 2 is written with urn:plant:tags in the nsu= form
// and index 3 or above has no URI. Actions carry the id "plant", not the name "North Plant".
live::ConnSnapshot menu_conn(std::vector<items::SubscriptionRow> subs = {}, live::Guard guard = live::Guard::None,
                             bool connected = true) {
    live::ConnSnapshot c;
    c.id = "plant";
    c.name = "North Plant";
    c.is_connected = connected;
    c.guard = guard;
    c.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant", "urn:plant:tags"});
    c.subscriptions = std::move(subs);
    return c;
}

// The label doubles as the browse name. A path left at nullopt stands for a node that is cached
// but has no known place below the Objects folder, which changes what the browse path copy gives.
address_space::NodeSummary browsed(opc_ui::nodes::EngineClass node_class, std::string label,
                          std::optional<std::vector<items::PathStep>> path = std::nullopt,
                          std::optional<std::string> type_name = std::nullopt) {
    address_space::NodeSummary s;
    s.label = std::move(label);
    s.browse_name = s.label;
    s.node_class = node_class;
    s.path = std::move(path);
    s.type_name = std::move(type_name);
    s.children_known = 1;
    return s;
}

const NodeId menu_speed{2, std::string("Pump.Speed")};
// The steps start below the Objects folder and end with the node itself, each with its own
// namespace index, so this path is written as /Objects/2:Pump/2:Speed.
const std::vector<items::PathStep> speed_path{{"Pump", 2}, {"Speed", 2}};

// "| " marks the separator before an entry.
Texts menu_labels(const live::ConnSnapshot& conn, const NodeId& node, const address_space::NodeSummary* facts) {
    // The caption takes index 0, which shifts the entries by one: "Open" is at 1 and the first
    // "Add to" entry of a variable is at 2.
    Texts out{address_space::node_menu_caption(node, facts)};
    for (const auto& e : address_space::node_menu_entries(conn, node, facts))
        out.push_back(std::string(e.separated ? "| " : "") + e.label);
    return out;
}

TEST(NodeMenuEntries, TheNodeAndItsConnectionDecideTheEntries) {
    // The expected "| " stands before the first copy alone. As the lists are compared whole, a
    // separator that is lost, or one that turns up before another entry, fails the case.
    const Texts copies{"| Copy NodeId", "Copy as nsu=", "Copy browse path"};
    // Takes the head by value, so each case gets its own list to extend with the three copies.
    const auto with_copies = [&](Texts head) {
        head.insert(head.end(), copies.begin(), copies.end());
        return head;
    };
    // The cases hold pointers to these summaries, so they must stay in scope until the loop has
    // run.
    const address_space::NodeSummary folder = browsed(object_node_class, "Pumps", std::vector<items::PathStep>{{"Pumps", 2}}, "FolderType");
    const address_space::NodeSummary pump = browsed(object_node_class, "Pump 1", std::nullopt, "PumpType");
    const address_space::NodeSummary start = browsed(method_node_class, "Start");
    const address_space::NodeSummary level = browsed(variable_node_class, "Level", speed_path);
    // Two of the four qualify for "Add to": Fast (1) and Slow (3). Alarms is live but carries
    // events, and Fixture carries data but is not live, so each of them fails exactly one
    // condition.
    const std::vector<items::SubscriptionRow> mixed{menu_subscription("Fast", 1), menu_subscription("Alarms", 2, true, true),
                                                   menu_subscription("Slow", 3), menu_subscription("Fixture", 4, false)};
    struct Case {
        const char* what;
        live::ConnSnapshot conn;
        NodeId node;
        const address_space::NodeSummary* facts;
        Texts entries;
    };
    // The pairs of cases isolate one input each. For a method, ReadOnly drops the "Call" entry
    // while LivePlant keeps it; for a variable, ReadOnly takes nothing away, and losing the
    // connection drops "History" but keeps the subscription and tag entries. With null facts the
    // node class is unknown, so "Open" and the copies are all that is left, even for a node that
    // is a variable elsewhere in the table.
    const Case cases[] = {
        {"a folder", menu_conn(mixed), {2, std::string("Pumps")}, &folder, with_copies({"Pumps", "Open"})},
        {"an object of its own type", menu_conn(mixed), {2, std::string("Pump1")}, &pump, with_copies({"Pump 1", "Open"})},
        {"a method", menu_conn(), {2, std::string("Start")}, &start, with_copies({"Start", "Open", "Call\u2026"})},
        {"a method on a live plant", menu_conn({}, live::Guard::LivePlant), {2, std::string("Start")}, &start,
         with_copies({"Start", "Open", "Call\u2026"})},
        {"a method on a read-only connection", menu_conn({}, live::Guard::ReadOnly), {2, std::string("Start")}, &start,
         with_copies({"Start", "Open"})},
        {"a variable: the live data subscriptions in their order, not the events one nor one that is not live",
         menu_conn(mixed), menu_speed, &level,
         with_copies({"Level", "Open", "Add to Fast", "Add to Slow", "New subscription\u2026", "Add tag\u2026", "History"})},
        {"a variable on a read-only connection still subscribes and tags", menu_conn({menu_subscription("Fast", 1)}, live::Guard::ReadOnly),
         menu_speed, &level, with_copies({"Level", "Open", "Add to Fast", "New subscription\u2026", "Add tag\u2026", "History"})},
        {"a variable without history", menu_conn(mixed, live::Guard::None, false), menu_speed, &level,
         with_copies({"Level", "Open", "Add to Fast", "Add to Slow", "New subscription\u2026", "Add tag\u2026"})},
        {"a variable without subscriptions", menu_conn(), menu_speed, &level,
         with_copies({"Level", "Open", "New subscription\u2026", "Add tag\u2026", "History"})},
        {"nothing cached: captioned by its NodeId text", menu_conn(mixed), menu_speed, nullptr,
         with_copies({"ns=2;s=Pump.Speed", "Open"})},
        {"the Objects folder, not cached yet", menu_conn(), {0, std::uint32_t{85}}, nullptr, with_copies({"i=85", "Open"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menu_labels(c.conn, c.node, c.facts), c.entries);
    }
}

TEST(NodeMenuEntries, AUserNameOfASubscriptionNamesItsEntry) {
    items::SubscriptionRow named = menu_subscription("Subscription 1", 5);
    // Both names are set, so the entry shows which one wins: display_name replaces "Subscription
    // 1" in the menu text.
    named.display_name = "Boiler loop";
    const address_space::NodeSummary level = browsed(variable_node_class, "Level");
    const Texts shown = menu_labels(menu_conn({named}), menu_speed, &level);
    // Index 2 follows the caption (0) and "Open" (1).
    EXPECT_EQ(shown.at(2), "Add to Boiler loop");
}

// What each entry asks, written as "kind: parts".
std::string node_menu_asked(const opc_ui::action::UiAction& a) {
    // Puts a blank before each id, so one node gives "plant ns=2;s=..." after the connection, and
    // a second node in the list would show up as extra text and fail the comparison.
    const auto node_list = [](const action::NodeIds& nodes) {
        std::string out;
        for (const NodeId& n : nodes) out += " " + opc_core::nodeid::text::node_id_text(n);
        return out;
    };
    // The generic last handler takes the action kinds not named here and turns them into "other",
    // so an entry that asks for the wrong kind of thing shows up as a text mismatch.
    return std::visit(hvx_core::overloaded{
                          [](const action::OpenView& o) {
                              // as gives null when the view is not a node page; that becomes
                              // "other page" and is not dereferenced.
                              const auto* node = o.view.as<opc_ui::state::ViewKey::Node>();
                              return node ? "node page: " + node->connection + " " + node->node : std::string("other page");
                          },
                          [](const action::AddNodeToSubscription& s) {
                              return "add: " + std::to_string(s.sub.value) + " " + s.conn + " " + s.node + " as " + s.label;
                          },
                          [&](const action::OpenNewSubscriptionDialog& s) {
                              // The connection is optional in this action; "-" makes an unset one
                              // visible in the comparison.
                              return "new subscription: " + s.conn.value_or("-") + node_list(s.nodes);
                          },
                          [](const action::AddProjectTag& t) {
                              return "tag: " + opc_core::nodeid::text::node_id_text(t.node) + " " + t.conn + " as " + t.text;
                          },
                          [](const action::OpenHistory& h) { return "history: " + h.conn + " " + h.node; },
                          [](const action::CopyText& c) { return "copy: " + c.label + " = " + c.text; },
                          [](const auto&) { return std::string("other"); },
                      },
                      a);
}

// Without the caption, index 0 is the first entry here, one less than in menu_labels.
Texts asks(const live::ConnSnapshot& conn, const NodeId& node, const address_space::NodeSummary* facts) {
    Texts out;
    for (const auto& e : address_space::node_menu_entries(conn, node, facts)) out.push_back(node_menu_asked(e.action));
    return out;
}

TEST(NodeMenuEntries, EachEntryAsksForThisNodeOnThisConnection) {
    const address_space::NodeSummary level = browsed(variable_node_class, "Speed", speed_path);
    // The whole list is compared, so order counts too. Subscription id 7 has to reach the action
    // unchanged. Namespace index 2 picks the third URI, giving nsu=urn:plant:tags;s=Pump.Speed,
    // while the subscription and the tag take the cached label "Speed" as their text.
    EXPECT_EQ(asks(menu_conn({menu_subscription("Fast", 7)}), menu_speed, &level),
              (Texts{"node page: plant ns=2;s=Pump.Speed", "add: 7 plant ns=2;s=Pump.Speed as Speed",
                     "new subscription: plant ns=2;s=Pump.Speed", "tag: ns=2;s=Pump.Speed plant as Speed",
                     "history: plant ns=2;s=Pump.Speed", "copy: NodeId = ns=2;s=Pump.Speed",
                     "copy: NodeId (Namespace URI) = nsu=urn:plant:tags;s=Pump.Speed",
                     "copy: Browse path = /Objects/2:Pump/2:Speed"}));

    const NodeId start_id{2, std::string("Pump.Start")};
    const address_space::NodeSummary start = browsed(method_node_class, "Start");
    const Texts method_asks = asks(menu_conn(), start_id, &start);
    // Stops the test before the two indexed reads below if an entry is missing.
    ASSERT_GE(method_asks.size(), 2U);
    // Index 1 is the "Call" entry. It asks for the same node page as "Open", so the menu itself
    // starts no method call.
    EXPECT_EQ(method_asks[1], method_asks[0]) << "the node page carries the call";
    EXPECT_EQ(method_asks[0], "node page: plant ns=2;s=Pump.Start");

    // A node the cache does not know yet opens the same page.
    const Texts bare = asks(menu_conn(), menu_speed, nullptr);
    EXPECT_EQ(bare.front(), "node page: plant ns=2;s=Pump.Speed");
}

TEST(NodeMenuEntries, TheThreeCopiesFallBackToTheIndexForm) {
    struct Case {
        const char* what;
        NodeId node;
        std::optional<std::vector<items::PathStep>> path;
        // False passes null facts to the menu, which is a different input from cached facts that
        // hold no path; both must end with the NodeId text as the browse path copy.
        bool cached;
        Texts copies;  // NodeId, nsu=, browse path
    };
    // Namespace 0 is left out of the NodeId text and of the path steps, yet the nsu= form still
    // names its URI. Index 7 lies beyond the three listed namespaces, so the nsu= copy falls back
    // to ns=7;s=Valve, while the path keeps its 7: prefix because it needs no URI.
    const Case cases[] = {
        {"namespace 0: the identifier alone", {0, std::uint32_t{2258}}, std::vector<items::PathStep>{{"Server", 0}, {"ServerStatus", 0}},
         true, {"i=2258", "nsu=http://opcfoundation.org/UA/;i=2258", "/Objects/Server/ServerStatus"}},
        {"a namespace the session does not list", {7, std::string("Valve")}, std::vector<items::PathStep>{{"Valve", 7}}, true,
         {"ns=7;s=Valve", "ns=7;s=Valve", "/Objects/7:Valve"}},
        {"a node without a browse path", {2, std::uint32_t{1001}}, std::nullopt, true,
         {"ns=2;i=1001", "nsu=urn:plant:tags;i=1001", "ns=2;i=1001"}},
        {"a node without cached facts", {1, std::string("Tag 1")}, std::nullopt, false,
         {"ns=1;s=Tag 1", "nsu=urn:plant;s=Tag 1", "ns=1;s=Tag 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The facts are built for each case and live in the loop body, so the pointer handed to
        // asks stays valid for that call.
        const address_space::NodeSummary facts = browsed(object_node_class, "Node", c.path);
        const Texts all = asks(menu_conn(), c.node, c.cached ? &facts : nullptr);
        // The iterator arithmetic below needs at least three entries; without this check end() - 3
        // could point before the beginning.
        ASSERT_GE(all.size(), 3U);
        const Texts expected{"copy: NodeId = " + c.copies[0], "copy: NodeId (Namespace URI) = " + c.copies[1],
                             "copy: Browse path = " + c.copies[2]};
        // The copies are the last three entries whatever the node class adds before them, so
        // counting from the end keeps this test independent of the head of the menu.
        EXPECT_EQ(Texts(all.end() - 3, all.end()), expected);
    }
}

TEST(NodeMenuEntries, ASessionThatHasNotSaidItsNamespacesCopiesTheIndexForm) {
    live::ConnSnapshot conn = menu_conn();
    // The pointer to the list becomes null, which is not the same as a list that lacks the index.
    // The menu must cope with null and give the ns= form.
    conn.namespaces.reset();
    const Texts all = asks(conn, menu_speed, nullptr);
    // The second entry from the end is the nsu= copy, between the plain NodeId and the browse
    // path.
    EXPECT_EQ(all.at(all.size() - 2), "copy: NodeId (Namespace URI) = ns=2;s=Pump.Speed");
}

}  // namespace
