// The explorer rows of an MQTT connection built from a session's state, and the explorer search
// over them (ancestors kept, both sides lower-cased).
#include <mqtt_ui/explorer/rows.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_ui::proto;
using namespace mqtt_ui::explorer;
using mqtt_ui::plugin::WorkspaceTab;

// A `seq` of nullopt stands for a node whose sequence number is not known. The result carries its
// group and id, but the map it goes into is keyed by the same pair, so a caller has to give both
// again there.
mqtt_engine::EdgeNodeState node(std::string group, std::string id, bool born, std::optional<std::uint8_t> seq) {
    mqtt_engine::EdgeNodeState n;
    n.group_id = std::move(group);
    n.edge_node_id = std::move(id);
    n.born = born;
    n.last_seq = seq;
    return n;
}

void add_device(mqtt_engine::EdgeNodeState& n, std::string id, bool born) {
    mqtt_engine::DeviceState d;
    // Copied, not moved: `id` is still needed as the map key below.
    d.device_id = id;
    d.born = born;
    n.devices.emplace(id, std::move(d));
}

// The state most tests here build on. It holds three nodes and three devices, of which the node
// Edge0 and the device Pump are not born; these give the Sparkplug row its 2 dead out of 6. Nodes
// and devices are added in another order than the rows are expected in, so a builder that merely
// kept insertion order would fail. Each call returns a fresh value that a test may change.
mqtt_engine::ConnState session() {
    mqtt_engine::ConnState c;
    c.conn_id = "line";
    // The optional has to be filled before its keep-alive can be set through `->`.
    c.negotiated = mqtt_engine::Negotiated{};
    c.negotiated->keep_alive_s = 30;
    auto e1 = node("Plant", "Edge1", true, 7);
    add_device(e1, "Pump", false);
    add_device(e1, "Valve", true);
    add_device(e1, "Chiller", true);
    c.sparkplug.nodes[{"Plant", "Edge1"}] = e1;
    c.sparkplug.nodes[{"Plant", "Edge0"}] = node("Plant", "Edge0", false, std::nullopt);
    c.sparkplug.nodes[{"Area", "Edge9"}] = node("Area", "Edge9", true, std::nullopt);
    // Only the number of packets matters, so they stay default-made. Four digits bring out the
    // thousands separator in "1,234".
    c.packets.resize(1234);
    c.subscriptions.resize(2);
    return c;
}

// `kept` holds indexes into `rows`, as `filtered_rows` returns them, so the labels come out in the
// order of the kept rows.
std::vector<std::string> labels(const std::vector<ExplorerRow>& rows, const std::vector<std::size_t>& kept) {
    std::vector<std::string> out;
    for (std::size_t i : kept) out.push_back(rows[i].label);
    return out;
}

TEST(ExplorerRows, RowsOfASession) {
    mqtt_ui::store::Profile p;
    p.id = "line";
    const auto rows = connection_rows(p, session(), 0, 0);
    std::vector<std::string> expected{"Session", "Topics", "Sparkplug", "Edge9", "Edge0", "Edge1",
                                      "Chiller", "Valve", "Pump", "Packets", "Subscriptions"};
    // Area sorts before Plant, which puts Edge9 ahead of Edge0. Under Edge1 the born devices
    // Chiller and Valve come by name, then Pump. The empty query keeps every row, so the indexes
    // used below are those of this list.
    EXPECT_EQ(labels(rows, filtered_rows(rows, "")), expected) << "nodes by (group, id); alive devices first";
    EXPECT_EQ(rows[0].badges, (std::vector<RowBadge>{{BadgeKind::Count, "30 s"}}));
    EXPECT_EQ(rows[1].badges[0].text, "0 \u00b7 0.0/s");
    // An assert, since the lines below index both badges.
    ASSERT_EQ(rows[2].badges.size(), 2u);
    EXPECT_EQ(rows[2].badges[0].kind, BadgeKind::Dead);
    EXPECT_EQ(rows[2].badges[0].text, "2") << "Edge0 and Pump";
    EXPECT_EQ(rows[2].badges[1].text, "6");
    EXPECT_EQ(rows[3].badges, (std::vector<RowBadge>{{BadgeKind::Count, ""}})) << "no seq known";
    // A node that is not born shows its death in place of a sequence number; a device does the
    // same with DDEATH.
    EXPECT_EQ(rows[4].badges, (std::vector<RowBadge>{{BadgeKind::Alert, "NDEATH"}}));
    EXPECT_EQ(rows[5].badges[0].text, "seq 7");
    EXPECT_TRUE(rows[5].node && rows[5].entity);
    EXPECT_EQ(rows[5].depth, 3);
    EXPECT_EQ(rows[5].focus, "Plant/Edge1") << "by its key: another group may have a node of this name";
    EXPECT_EQ(rows[5].group, "Plant");
    EXPECT_EQ(rows[8].focus, "Plant/Edge1/Pump");
    EXPECT_EQ(rows[8].badges[0].text, "DDEATH");
    EXPECT_FALSE(rows[8].node);
    EXPECT_EQ(rows[8].depth, 4);
    EXPECT_EQ(rows[9].badges[0].text, "1,234");
    EXPECT_EQ(rows[10].badges[0].text, "2");
    EXPECT_EQ(rows[10].tab, WorkspaceTab::Subs);
}

TEST(ExplorerRows, SimulatorRowAndSessionStates) {
    mqtt_ui::store::Profile p;
    p.sim = true;
    auto c = session();
    // For a simulator profile a row of its own comes first and moves Session to index 1. The last
    // argument is the number of faults: 0 reads "serving", 1 takes the singular, and 3 the plural.
    EXPECT_EQ(connection_rows(p, c, 0, 0)[0].badges[0], (RowBadge{BadgeKind::Quiet, "serving"}));
    EXPECT_EQ(connection_rows(p, c, 0, 1)[0].badges[0], (RowBadge{BadgeKind::Alert, "1 fault"}));
    EXPECT_EQ(connection_rows(p, c, 0, 3)[0].badges[0], (RowBadge{BadgeKind::Alert, "3 faults"}));
    // `negotiated` is still set here, so the session's status has to win over the "30 s" it would
    // otherwise show.
    c.status.value = mqtt_engine::SessionStatus::Reconnecting{1, 0};
    EXPECT_EQ(connection_rows(p, c, 0, 0)[1].badges[0].text, "reconnecting");
    c.status.value = mqtt_engine::SessionStatus::Up{};
    // Up but with nothing negotiated: there is no keep-alive to show, and a dash takes its place.
    c.negotiated.reset();
    EXPECT_EQ(connection_rows(p, c, 0, 0)[1].badges[0].text, "\u2014");
}

TEST(ExplorerRows, SearchKeepsMatchesAndTheirAncestors) {
    const auto rows = connection_rows(mqtt_ui::store::Profile{}, session(), 0, 0);
    struct Case {
        const char* query;
        std::vector<std::string> kept;
    };
    // A match brings in its ancestors but not its children: "s" matches Sparkplug and still keeps
    // none of the nodes below it. With "p", Edge1 is there only because Pump matches, while Edge9
    // and Edge0 drop out.
    const std::vector<Case> cases{
        {"valve", {"Sparkplug", "Edge1", "Valve"}},
        {"VALVE", {"Sparkplug", "Edge1", "Valve"}},
        {"edge0", {"Sparkplug", "Edge0"}},
        {"s", {"Session", "Topics", "Sparkplug", "Packets", "Subscriptions"}},
        {"p", {"Topics", "Sparkplug", "Edge1", "Pump", "Packets", "Subscriptions"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labels(rows, filtered_rows(rows, c.query)), c.kept) << c.query;
        // Both functions must agree on every query that is not empty.
        EXPECT_EQ(rows_match(rows, c.query), !c.kept.empty()) << c.query;
    }
    // Here the two part ways: `filtered_rows` keeps every row for the empty query.
    EXPECT_FALSE(rows_match(rows, "")) << "an empty query matches nothing";
}

// The shell hands over its search text case-folded: "ß" as "ss", "Ü" as "ü".
TEST(ExplorerRows, SearchFindsLabelsInAnyScriptByTheirFoldedCase) {
    auto c = session();
    auto hall = node("Plant", "Halle-\u00dcberlauf", true, 1);  // Halle-Überlauf
    add_device(hall, "Durchflu\u00df", true);                   // Durchfluß
    c.sparkplug.nodes[{"Plant", "Halle-\u00dcberlauf"}] = hall;
    const auto rows = connection_rows(mqtt_ui::store::Profile{}, c, 0, 0);
    struct Case {
        const char* query;
        std::vector<std::string> kept;
    };
    // Lower-casing alone would leave the "ß" of the label as it is, and "durchfluss" would not be
    // found. The label therefore has to be folded to "ss", and so does the "ß" in the last query.
    // The second query matches the node only, so its device is not listed.
    const std::vector<Case> cases{
        {"durchfluss", {"Sparkplug", "Halle-\u00dcberlauf", "Durchflu\u00df"}},
        {"\u00fcberlauf", {"Sparkplug", "Halle-\u00dcberlauf"}},
        {"DURCHFLU\u00df", {"Sparkplug", "Halle-\u00dcberlauf", "Durchflu\u00df"}},  // folded here as well
    };
    for (const Case& k : cases) {
        EXPECT_EQ(labels(rows, filtered_rows(rows, k.query)), k.kept) << k.query;
        EXPECT_EQ(rows_match(rows, k.query), !k.kept.empty()) << k.query;
    }
}

TEST(ExplorerRows, GatewayFindingsMarkTheirNodeOrDevice) {
    auto rows = connection_rows(mqtt_ui::store::Profile{}, session(), 0, 0);
    const std::vector<GatewayFinding> findings{
        {"other", "spBv1.0/Plant/DDATA/Edge1/Pump", "t", "d", "ignored: another connection"},
        {"line", "spBv1.0/Elsewhere/DDATA/Edge1/Valve", "t", "d", "Temp"},
        {"line", "plant/flow", "t", "d", std::nullopt},
        {"line", "spBv1.0/Plant/NDATA/Edge0", "t", "d", std::nullopt},
    };
    // The markers are added to the badges of the rows passed in. The finding of connection "other"
    // names Pump, which stays unmarked, and "plant/flow" is no Sparkplug topic and so marks no
    // row.
    add_gateway_markers(rows, findings, "line");
    std::vector<std::string> marked;
    for (const auto& r : rows)
        for (const auto& b : r.badges)
            if (b.kind == BadgeKind::Marker) marked.push_back(r.label + "=" + b.text);
    // The order is that of the rows, not of the findings. A finding without a tag name gives a
    // marker with an empty text, hence "Edge0=".
    EXPECT_EQ(marked, (std::vector<std::string>{"Edge0=", "Valve=Temp"})) << "the device's finding leaves its node unmarked";
}

}  // namespace
