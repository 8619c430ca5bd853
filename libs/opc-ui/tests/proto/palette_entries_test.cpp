// The OPC UA palette entries built from snapshot rows: the fixed commands, then per connection its
// subscriptions and monitored nodes, then the methods of all connections.
#include <opc_ui/proto/menus.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace address_space = opc_ui::address_space;
namespace proto = opc_ui::proto;
namespace icons = tessel_ui::icons;
using live::StateTone;
using opc_core::NodeId;
using Texts = std::vector<std::string>;

// Flattens a target into one comparable string: a command becomes "run discover", a tab becomes
// "tab items/north/3" from its kind, target and item. The generic last lambda takes whatever else
// the variant holds, so an unexpected target shows up as "other" in the mismatch.
std::string target_text(const halvex::NavTarget& target) {
    return std::visit(hvx_core::overloaded{
                          [](const halvex::nav::Command& c) { return "run " + c.command; },
                          [](const halvex::OpenTab& t) {
                              // Absent parts print as "-", which keeps three fields in every tab
                              // text: the alarms page, which has no item, reads "tab
                              // alarms/north/-".
                              return "tab " + t.key.kind + "/" + t.key.target.value_or("-") + "/" + t.key.item.value_or("-");
                          },
                          [](const auto&) { return std::string("other"); },
                      },
                      target);
}

// "group | label | hint | connection | target"
std::string entry_text(const halvex::ProtocolAction& a) {
    // An entry that belongs to no connection prints "-" in the fourth field. The icon is not part
    // of the text, so the tests compare icons on their own.
    return a.section + " | " + a.title + " | " + a.detail + " | " + a.connection.value_or("-") + " | " + target_text(a.command);
}

// Starts after the twelve fixed entries unless told otherwise, so the per-connection tests don't
// repeat them. Adding or removing a fixed entry shifts this default as well as the literal
// positions 8, 12 and 14 used below. A start past the end gives an empty list.
Texts palette_texts(const std::vector<halvex::ProtocolAction>& entries, std::size_t from = 12) {
    Texts out;
    for (std::size_t i = from; i < entries.size(); ++i) out.push_back(entry_text(entries[i]));
    return out;
}

// The snapshot item only wraps a shared pointer to its row, so the row is filled first. Leaving
// own_name empty gives an entry that shows the item's name alone.
items::SnapshotItem palette_item(std::string name, NodeId node, std::optional<std::string> own_name = std::nullopt) {
    auto row = std::make_shared<items::ItemRow>();
    row->name = std::move(name);
    row->own_name = std::move(own_name);
    row->node = std::move(node);
    return items::SnapshotItem{row};
}

// revised_ms supplies the interval shown in the hint, and the events flag is stored as the number
// 1 or 0 that the row type uses.
items::SubscriptionRow palette_subscription(std::string name, std::uint32_t id, std::uint32_t revised_ms,
                                   std::vector<items::SnapshotItem> items, bool events = false) {
    items::SubscriptionRow s;
    s.name = std::move(name);
    s.sub_id = opc_engine::SubId{id};
    s.revised_ms = revised_ms;
    s.items = std::move(items);
    s.is_events = events ? 1 : 0;
    return s;
}

// These two ids are shared by the cases on purpose: an equal NodeId in two subscriptions or on two
// connections is what the duplicate handling is tested with.
const NodeId pump_speed{2, std::string("Pump.Speed")};
const NodeId tank_level{2, std::string("Tank.Level")};

// is_connected is derived from the tone, so a case cannot set the two against each other. Any id
// but "north" gets the name "South Plant".
live::ConnSnapshot palette_row(std::string id, StateTone state, std::vector<items::SubscriptionRow> subs) {
    live::ConnSnapshot c;
    c.id = id;
    c.name = id == "north" ? "North Plant" : "South Plant";
    c.state_tone = state;
    c.is_connected = state == StateTone::Connected;
    c.subscriptions = std::move(subs);
    return c;
}

// No connection rows are passed, so the result is the fixed part alone; the second argument says
// whether publishing is on.
TEST(PaletteEntries, TheFixedEntriesComeFirstAndFollowThePause) {
    const auto on = proto::palette_entries({}, true);
    const Texts expected{
        "Actions | Go to an OPC UA NodeId\u2026 | Read or write any node | - | run go-to",
        "Actions | Import / export OPC UA connections\u2026 |  | - | run import-export",
        "Actions | Discover OPC UA servers (GetEndpoints) |  | - | run discover",
        "Actions | OPC UA certificates |  | - | run certs",
        "Actions | Export our OPC UA certificate (DER and PEM)\u2026 |  | - | run export-cert",
        "Actions | OPC UA simulator: faults |  | - | run sim",
        "Actions | Open watch list\u2026 | .uawatch.yaml | - | run open-watch",
        "Actions | New OPC UA subscription\u2026 | CreateSubscription | - | run new-sub",
        "Actions | Pause OPC UA publishing | SetPublishingMode on every subscription | - | run publishing",
        "Actions | Show NodeIds as Namespace index |  | - | run notation:ns",
        "Actions | Show NodeIds as Namespace URI |  | - | run notation:nsu",
        "Actions | Show NodeIds as Browse path |  | - | run notation:path",
    };
    // Compares from position 0 and over the full length, which also proves that nothing follows
    // the fixed entries when there are no connections.
    EXPECT_EQ(palette_texts(on, 0), expected);
    EXPECT_EQ(on[8].icon, icons::pause);

    const auto paused = proto::palette_entries({}, false);
    // While paused, the entry at position 8 offers to resume: its title and icon change, but its
    // hint and the command it runs stay the same.
    EXPECT_EQ(entry_text(paused[8]),
              "Actions | Resume OPC UA publishing | SetPublishingMode on every subscription | - | run publishing");
    EXPECT_EQ(paused[8].icon, icons::play);
}

TEST(PaletteEntries, SubscriptionsAndNodesPerConnection) {
    // Builds a subscription with Speed before Level. The expected node entries keep that item
    // order, which is not alphabetical.
    const auto pumps = [](std::string sub_name, std::uint32_t id, std::uint32_t ms) {
        return palette_subscription(std::move(sub_name), id, ms, {palette_item("Speed", pump_speed), palette_item("Level", tank_level)});
    };
    // The entries leave out the fixed ones, because palette_texts skips them by default.
    struct Case {
        const char* what;
        std::vector<live::ConnSnapshot> rows;
        Texts entries;
    };
    // The hints cover the steps of the interval format: 250 gives "250 ms", 1500 "1.5 s", 2000 "2
    // s", 90000 "1.5 min" and 120000 "2 min". In the first case Pump.Speed is in both
    // subscriptions, so the name "Speed" from Fast stays and "Speed again" yields no entry.
    // Duplicates are dropped per connection only, as the case with two plants shows. An own name
    // equal to the item's name, such as "Level", is not shown twice.
    const Case cases[] = {
        {"the same node in two subscriptions is one entry, from the first",
         {palette_row("north", StateTone::Connected,
              {pumps("Fast", 3, 250), palette_subscription("Slow", 4, 1500, {palette_item("Speed again", pump_speed)})})},
         {"Subscriptions | Fast | 2 items \u00b7 250 ms \u00b7 North Plant | north | tab items/north/3",
          "Subscriptions | Slow | 1 items \u00b7 1.5 s \u00b7 North Plant | north | tab items/north/4",
          "Nodes | Speed | ns=2;s=Pump.Speed \u00b7 North Plant | north | tab node/north/ns=2;s=Pump.Speed",
          "Nodes | Level | ns=2;s=Tank.Level \u00b7 North Plant | north | tab node/north/ns=2;s=Tank.Level"}},
        {"a session not active lists its subscriptions only",
         {palette_row("north", StateTone::Connecting, {pumps("Fast", 3, 2000)})},
         {"Subscriptions | Fast | 2 items \u00b7 2 s \u00b7 North Plant | north | tab items/north/3"}},
        {"an event subscription opens the alarms page and lists no nodes",
         {palette_row("north", StateTone::Connected, {palette_subscription("Alarms", 9, 90000, {palette_item("Server", NodeId{0, 2253u})}, true)})},
         {"Subscriptions | Alarms | 1 items \u00b7 1.5 min \u00b7 North Plant | north | tab alarms/north/-"}},
        {"one node on two connections is one entry each, in row order",
         {palette_row("north", StateTone::Connected, {pumps("A", 1, 120000)}),
          palette_row("south", StateTone::Connected, {palette_subscription("B", 1, 1000, {palette_item("Speed", pump_speed)})})},
         {"Subscriptions | A | 2 items \u00b7 2 min \u00b7 North Plant | north | tab items/north/1",
          "Nodes | Speed | ns=2;s=Pump.Speed \u00b7 North Plant | north | tab node/north/ns=2;s=Pump.Speed",
          "Nodes | Level | ns=2;s=Tank.Level \u00b7 North Plant | north | tab node/north/ns=2;s=Tank.Level",
          "Subscriptions | B | 1 items \u00b7 1 s \u00b7 South Plant | south | tab items/south/1",
          "Nodes | Speed | ns=2;s=Pump.Speed \u00b7 South Plant | south | tab node/south/ns=2;s=Pump.Speed"}},
        {"an item asked for under another name shows it before the node's own name",
         {palette_row("north", StateTone::Connected,
              {palette_subscription("Fast", 3, 250,
                                    {palette_item("Pump speed", pump_speed, "Speed"), palette_item("Level", tank_level, "Level")})})},
         {"Subscriptions | Fast | 2 items \u00b7 250 ms \u00b7 North Plant | north | tab items/north/3",
          "Nodes | Pump speed \u00b7 Speed | ns=2;s=Pump.Speed \u00b7 North Plant | north | tab node/north/ns=2;s=Pump.Speed",
          "Nodes | Level | ns=2;s=Tank.Level \u00b7 North Plant | north | tab node/north/ns=2;s=Tank.Level"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(palette_texts(proto::palette_entries(c.rows, true)), c.entries);
    }
    // These checks pick cases by position, so reordering the table changes what they test: 2 must
    // stay the event subscription and 0 the connection with two subscriptions.
    const auto alarms = proto::palette_entries(cases[2].rows, true);
    EXPECT_EQ(alarms.at(12).icon, icons::bell);
    const auto data = proto::palette_entries(cases[0].rows, true);
    EXPECT_EQ(data.at(12).icon, icons::list);
    // In that case the subscriptions take positions 12 and 13, which makes 14 the first node
    // entry.
    EXPECT_EQ(data.at(14).icon, icons::tag);
}

// The class is given as a raw number and cast. In the test below, the nodes made with 3 are the
// ones that can yield method entries, and those made with 1 serve as their parents through the
// children list.
address_space::NodeSummary palette_node(std::string label, std::uint8_t node_class, std::vector<NodeId> children = {}) {
    address_space::NodeSummary s;
    s.label = std::move(label);
    s.node_class = static_cast<opc_ui::nodes::EngineClass>(node_class);
    s.children = std::move(children);
    return s;
}

// A method is listed through the parent that names it as a child, and the parent's label goes in
// front of the method's own. A method that no node lists as a child is left out.
TEST(PaletteEntries, MethodsWithAKnownParentSortedByNodeIdText) {
    const NodeId pump{2, std::string("Pump")};
    const NodeId pump1{2, std::string("Pump1")};
    const NodeId start{2, std::string("Pump.Start")};
    const NodeId stop{2, std::string("Pump.Stop")};
    const NodeId reset{2, std::string("Pump1.Reset")};
    const NodeId orphan{2, std::string("Orphan.Run")};
    // Pump names stop before start, so an implementation that merely followed the children would
    // fail: the expected order has Start first.
    auto index = std::make_shared<address_space::NodeIndex>();
    index->nodes = {
        {pump1, palette_node("Pump 1", 1, {reset})},
        {pump, palette_node("Pump", 1, {stop, start})},
        {start, palette_node("Start", 3)},
        {stop, palette_node("Stop", 3)},
        {reset, palette_node("Reset", 3)},
        {orphan, palette_node("Run", 3)},
    };
    // The row has no subscriptions, so position 12, right after the fixed entries, is already the
    // first method.
    live::ConnSnapshot north = palette_row("north", StateTone::Connected, {});
    north.node_index = index;
    const Texts expected{
        "Methods | Call method\u2026 Pump \u00b7 Start | ns=2;s=Pump.Start \u00b7 North Plant | north | tab node/north/ns=2;s=Pump.Start",
        "Methods | Call method\u2026 Pump \u00b7 Stop | ns=2;s=Pump.Stop \u00b7 North Plant | north | tab node/north/ns=2;s=Pump.Stop",
        "Methods | Call method\u2026 Pump 1 \u00b7 Reset | ns=2;s=Pump1.Reset \u00b7 North Plant | north | tab node/north/ns=2;s=Pump1.Reset",
    };
    const auto entries = proto::palette_entries(std::vector{north}, true);
    EXPECT_EQ(palette_texts(entries), expected) << "the orphan method has no entry; \"ns=2;s=Pump\" sorts before its longer text";
    EXPECT_EQ(entries.at(12).icon, icons::function_square);

    // Each copy shares the same node index and differs from the row above in one field only, so
    // the read-only guard and the missing session are each enough to remove the methods. Both go
    // in together, and an entry from either would break the empty result.
    live::ConnSnapshot read_only = north;
    read_only.guard = live::Guard::ReadOnly;
    live::ConnSnapshot offline = north;
    offline.state_tone = StateTone::NotConnected;
    EXPECT_EQ(palette_texts(proto::palette_entries(std::vector{read_only, offline}, true)), Texts{});
}

// These entries stand apart from the fixed list and are worded differently: here GetEndpoints is
// the hint, while the palette has it in the title. Both forms run the same command.
TEST(PaletteEntries, DiscoverySimulatorAndNotation) {
    EXPECT_EQ(entry_text(proto::discover_entry()), "Actions | Discover OPC UA servers | GetEndpoints | - | run discover");
    // The address passed in becomes the hint, and the entry belongs to the connection "uasim",
    // whereas the simulator entry of the fixed list has no connection.
    const auto sim = proto::simulator_entry("opc.tcp://localhost:4841");
    EXPECT_EQ(entry_text(sim), "Actions | OPC UA simulator | opc.tcp://localhost:4841 | uasim | run sim");
    EXPECT_EQ(sim.icon, icons::flask_conical);
    const std::vector<halvex::NotationOption> options{{"ns", "Namespace index"}, {"nsu", "Namespace URI"}, {"path", "Browse path"}};
    // The options stay the same for each notation and only the current id moves. The ids are also
    // the endings of the palette's notation commands, such as "notation:nsu", so a renamed id has
    // to change in both places.
    for (const auto& [notation, id] : {std::pair{proto::Notation::Index, "ns"}, std::pair{proto::Notation::Uri, "nsu"},
                                       std::pair{proto::Notation::Path, "path"}}) {
        const halvex::NotationChoice choice = proto::notation_choice(notation);
        EXPECT_EQ(choice.options, options);
        EXPECT_EQ(choice.current, id);
        EXPECT_EQ(choice.title, "NodeId notation");
    }
}

}  // namespace
