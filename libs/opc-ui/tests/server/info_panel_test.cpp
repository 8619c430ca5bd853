// The server information panel as the headless harness draws it: one or two columns of fact
// sections by width, the namespace table with its derived cells, and the diagnostics cards or the
// hint that stands for them.
#include "screen_text.hpp"

#include <opc_ui/server/info_panel.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace address_space = opc_ui::address_space;
namespace nodes = opc_ui::nodes;
using tessel_ui::Rect;
using tessel_ui::theme::DARK;

// The position in this list is the namespace index, and the table tests rely on the order: 0 and 2
// are known by their URI texts in the expectations below, 1 is the server's own, and 3 and 4 show
// "—" until something monitors them.
const std::vector<std::string> plant_namespaces{"http://opcfoundation.org/UA/", "urn:acme:plant",
                                                "http://opcfoundation.org/UA/DI/", "urn:acme:line3", "urn:acme:line4"};

// Builds a subscription whose items carry nothing but a node, since the panel tests need only the
// namespace index of each monitored node.
items::SubscriptionRow monitoring(std::string name, std::vector<opc_core::NodeId> nodes) {
    items::SubscriptionRow sub;
    sub.name = std::move(name);
    // The vector is the function's own copy and the reference is not const, so each node id is
    // moved into its row.
    for (auto& node : nodes) {
        auto row = std::make_shared<items::ItemRow>();
        row->node = std::move(node);
        sub.items.push_back({row});
    }
    return sub;
}

// The node index is left unset, so the browsed counts are 0 until a test adds one. The facts
// record is present but empty, and the subscriptions are the only part that callers pass in.
live::ConnSnapshot info_panel_conn(std::vector<items::SubscriptionRow> subs = {}) {
    live::ConnSnapshot conn;
    conn.id = "plant";
    conn.policy = "None";
    conn.namespaces = std::make_shared<const std::vector<std::string>>(plant_namespaces);
    conn.server_facts = std::make_shared<const live::ServerFacts>();
    conn.subscriptions = std::move(subs);
    return conn;
}

// The counters are filled in whatever the flag says, so the test of the hint can show that they
// are hidden and not just missing.
opc_ui::server::ServerNodesFacts counted(std::optional<bool> enabled, std::uint32_t security_rejected) {
    opc_ui::server::ServerNodesFacts f;
    f.diagnostics_enabled = enabled;
    // Six cards, which make two full rows of three, so the order here decides where each one
    // lands: the security count is third, at the right end of the first row. The empty notes leave
    // gaps that the text expectations count on.
    f.diagnostics = {{"Sessions", "current", 2277, 2},
                     {"Cumulated sessions", "since start", 2278, 12'345},
                     {"Security rejected sessions", "bad certificate or token", 2279, security_rejected},
                     {"Session timeouts", "", 2281, 0},
                     {"Subscriptions", "current", 2285, 4},
                     {"Rejected requests", "", 2288, 0}};
    return f;
}

// The panel is drawn at the left edge of a display larger than any width the tests use, so x
// positions can be compared directly with the layout's numbers.
struct InfoPanelScreen {
    tessel_ui::testing::Harness harness{{.display = {1400, 2000}}};

    // Each call draws one frame. A test may draw again at another width or with a changed
    // snapshot, and the areas it looks up afterwards belong to the new layout.
    void draw(float width, const live::ConnSnapshot& conn, const opc_ui::server::ServerNodesFacts& facts) {
        harness.frame([&](tessel_ui::Ui& ui) {
            ui.child(Rect({0, 0}, {width, 2000}), [&](tessel_ui::Ui& inner) { opc_ui::server::info_panel(inner, conn, facts, DARK); });
        });
    }
    // Texts at the same height come back as one line, also across columns, and are squeezed to
    // drop their blanks; expected strings are therefore written without spaces.
    std::vector<std::string> lines(const Rect& area) const {
        std::vector<std::string> out;
        for (const auto& line : harness.text_lines_in(area)) out.push_back(opc_ui_test::squeezed(line));
        return out;
    }
    // The newline after each line keeps a search from matching across two lines, so a text that a
    // test looks for must be drawn on one.
    std::string text() const {
        std::string out;
        for (const auto& line : lines(Rect({0, 0}, {1400, 2000}))) out += line + "\n";
        return out;
    }
};

TEST(ServerInfoPanel, TwoColumnsFrom760Px) {
    InfoPanelScreen s;
    const live::ConnSnapshot conn = info_panel_conn();
    // At exactly 760 px two columns fit: (760 - 24) / 2 = 368 px each, and the second starts at
    // 368 + 24 = 392.
    s.draw(760, conn, {});
    const Rect session = s.harness.rect("Session"), channel = s.harness.rect("Secure channel");
    const Rect build = s.harness.rect("BuildInfo"), limits = s.harness.rect("OperationLimits");
    EXPECT_EQ(session.width(), 368);
    EXPECT_EQ(channel.width(), 368);
    EXPECT_EQ(session.min.x, 0);
    EXPECT_EQ(channel.min.x, 392) << "24 px apart";
    EXPECT_EQ(channel.min.y, session.min.y) << "side by side";
    EXPECT_EQ(build.min.x, 0) << "BuildInfo under Session";
    EXPECT_EQ(limits.min.x, 392) << "OperationLimits under Secure channel";
    const Rect namespaces = s.harness.rect("NamespaceArray");
    EXPECT_EQ(namespaces.width(), 760) << "the namespace table at full width";
    EXPECT_GE(namespaces.min.y, std::max(build.max.y, limits.max.y)) << "below the taller column";

    // One pixel less gives a single column of the full 759 px. The order from top to bottom is
    // then Session, Secure channel, BuildInfo, OperationLimits, namespaces.
    s.draw(759, conn, {});
    const Rect one_session = s.harness.rect("Session"), one_channel = s.harness.rect("Secure channel");
    const Rect one_build = s.harness.rect("BuildInfo"), one_limits = s.harness.rect("OperationLimits");
    EXPECT_EQ(one_session.width(), 759);
    EXPECT_EQ(one_channel.min.x, 0);
    EXPECT_GT(one_channel.min.y, one_session.max.y) << "stacked";
    EXPECT_GT(one_build.min.y, one_channel.max.y);
    EXPECT_GT(one_limits.min.y, one_build.max.y);
    EXPECT_GE(s.harness.rect("NamespaceArray").min.y, one_limits.max.y);
}

TEST(ServerNamespaceTable, UsedByCells) {
    const opc_core::NodeId di_node{2, std::uint32_t{6001}}, local_node{1, std::string("Pump")};
    const opc_core::NodeId line3_node{3, std::string("Line3.Flow")};
    struct Case {
        const char* what;
        std::vector<items::SubscriptionRow> subs;
        std::vector<std::string> used_by;  // indexes 0 to 4
    };
    // In the last case index 3 is monitored by both subscriptions and lists them in subscription
    // order, "Fast trend, Slow". Index 2 is monitored by Slow alone, whose name replaces "Devices
    // integration". Index 1 is monitored by Fast trend and still reads "server-local nodes".
    const Case cases[] = {
        {"nothing monitored", {},
         {"OPC UA base model", "server-local nodes", "Devices integration", "—", "—"}},
        {"a subscription on the DI namespace takes the place of its name",
         {monitoring("Line 3 pumps", {di_node})},
         {"OPC UA base model", "server-local nodes", "Line 3 pumps", "—", "—"}},
        {"two subscriptions in their order; index 1 keeps its own name",
         {monitoring("Fast trend", {local_node, line3_node}), monitoring("Slow", {line3_node, di_node})},
         {"OPC UA base model", "server-local nodes", "Slow", "Fast trend, Slow", "—"}},
    };
    for (const Case& c : cases) {
        const live::ConnSnapshot conn = info_panel_conn(c.subs);
        std::vector<std::string> used_by;
        for (std::size_t i = 0; i < plant_namespaces.size(); ++i) used_by.push_back(opc_ui::server::namespace_user(conn, i));
        EXPECT_EQ(used_by, c.used_by) << c.what;
    }
}

TEST(ServerNamespaceTable, NodesBrowsedCountEveryCachedNodeOfTheNamespace) {
    live::ConnSnapshot conn = info_panel_conn();
    // The result has as many entries as the second argument asks for, even with a null index.
    EXPECT_EQ(opc_ui::server::nodes_per_namespace(conn, 5), (std::vector<std::uint64_t>{0, 0, 0, 0, 0})) << "no index yet";
    auto index = std::make_shared<address_space::NodeIndex>();
    // Looking up a missing id inserts it with a default entry, which is enough because only the
    // namespace of the key is counted. Namespace 0 gets 1 and namespace 2 gets 2, one numeric and
    // one string id; the id in namespace 9 has no place among the five entries.
    for (const opc_core::NodeId& id : {opc_core::NodeId{0, std::uint32_t{85}}, opc_core::NodeId{2, std::uint32_t{1}},
                                       opc_core::NodeId{2, std::string("a")}, opc_core::NodeId{9, std::uint32_t{1}}})
        index->nodes[id];
    conn.node_index = index;
    EXPECT_EQ(opc_ui::server::nodes_per_namespace(conn, 5), (std::vector<std::uint64_t>{1, 0, 2, 0, 0}))
        << "a node of a namespace past the table is left out";
}

TEST(ServerNamespaceTable, ColumnsAndRowsAsDrawn) {
    const opc_ui::server::NamespaceColumns columns = opc_ui::server::namespace_columns(1000);
    // 44 px and 110 px are fixed, and the URI takes 55 % of the rest: 846 * 0.55 = 465.3. That
    // gives a text width of 453.3, a right edge for the counts of 619.3 and a left edge for the
    // last column of 635.3, 16 px further on.
    const float uri = (1000.0f - 44 - 110) * 0.55f;
    EXPECT_FLOAT_EQ(columns.uri_width, uri - 12);
    EXPECT_FLOAT_EQ(columns.nodes_right, 44 + uri + 110);
    EXPECT_FLOAT_EQ(columns.used_left, 44 + uri + 126);

    InfoPanelScreen s;
    // The same node is monitored and cached, so row 3 differs from the others in both derived
    // cells.
    live::ConnSnapshot conn = info_panel_conn({monitoring("Line 3 pumps", {opc_core::NodeId{3, std::uint32_t{7}}})});
    auto index = std::make_shared<address_space::NodeIndex>();
    index->nodes[opc_core::NodeId{3, std::uint32_t{7}}];
    conn.node_index = index;
    s.draw(1000, conn, {});
    const Rect header = s.harness.rect("namespace-header"), rows = s.harness.rect("namespace-rows");
    EXPECT_EQ(header.height(), 28);
    EXPECT_EQ(rows.height(), 5 * 24) << "one row per namespace";
    EXPECT_EQ(rows.min.y, header.max.y);
    EXPECT_EQ(s.lines(header), (std::vector<std::string>{"nsnamespaceURInodesbrowsedusedby"}));
    EXPECT_EQ(s.lines(rows), (std::vector<std::string>{"0http://opcfoundation.org/UA/0OPCUAbasemodel",
                                                        "1urn:acme:plant0server-localnodes",
                                                        "2http://opcfoundation.org/UA/DI/0Devicesintegration",
                                                        "3urn:acme:line31Line3pumps", "4urn:acme:line40—"}));

    // An empty list, not a null pointer. The screen is drawn again on the same harness, so the
    // rows of the frame before must be gone too.
    conn.namespaces = std::make_shared<const std::vector<std::string>>();
    s.draw(1000, conn, {});
    EXPECT_TRUE(s.harness.item("namespace-header").has_value()) << "an empty table keeps its header band";
    EXPECT_FALSE(s.harness.item("namespace-rows").has_value());
}

TEST(ServerDiagnostics, CardsInThreeColumnsFrom600Px) {
    struct Case {
        float width;
        std::size_t columns;
        float height;
    };
    // A card row is 46 px high. Six cards in three columns make 2 rows, 92 px; in one column they
    // make 6 rows, 276 px.
    const Case cases[] = {{600, 3, 92}, {599, 1, 276}};
    for (const Case& c : cases) {
        EXPECT_EQ(opc_ui::server::card_grid(c.width, 6).columns, c.columns) << c.width;
        InfoPanelScreen s;
        s.draw(c.width, info_panel_conn(), counted(true, 0));
        EXPECT_EQ(s.harness.rect("diagnostics-cards").height(), c.height) << c.width;
    }
    EXPECT_EQ(opc_ui::server::card_grid(600, 0).height, 0) << "no cards take no room";
    // 4 cards in 3 columns need 2 rows, 2 * 46 = 92, so the row count is rounded up.
    EXPECT_EQ(opc_ui::server::card_grid(600, 4).height, 92) << "a row begun is a row";

    InfoPanelScreen s;
    s.draw(900, info_panel_conn(), counted(true, 0));
    const Rect cards = s.harness.rect("diagnostics-cards");
    // Each card row reads as labels, values, notes. "212,3450" is 2, 12,345 and 0, and "040" is 0,
    // 4 and 0. In the second row only Subscriptions has a note, hence the lone "current".
    EXPECT_EQ(s.lines(cards),
              (std::vector<std::string>{"SessionsCumulatedsessionsSecurityrejectedsessions", "212,3450",
                                        "currentsincestartbadcertificateortoken", "SessiontimeoutsSubscriptionsRejectedrequests",
                                        "040", "current"}));
}

TEST(ServerDiagnostics, OnlyARejectedSecurityCountIsAmber) {
    struct Case {
        std::uint32_t rejected;
        bool amber;
    };
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        InfoPanelScreen s;
        s.draw(900, info_panel_conn(), counted(true, c.rejected));
        const Rect cards = s.harness.rect("diagnostics-cards");
        // 900 px in three columns are 300 px a card, so the third card of the first row starts 600
        // px in and ends 46 px down. The check after it covers the two columns to its left, over
        // both rows.
        const Rect security_card({cards.min.x + 600, cards.min.y}, {cards.max.x, cards.min.y + 46});
        EXPECT_EQ(tessel_ui::testing::painted_in(s.harness, DARK.warn, security_card), c.amber) << c.rejected;
        EXPECT_FALSE(tessel_ui::testing::painted_in(s.harness, DARK.warn, Rect(cards.min, {cards.min.x + 600, cards.max.y})))
            << "no other card is amber";
    }
}

TEST(ServerDiagnostics, AHintWhileTheCountersAreOff) {
    struct Case {
        std::optional<bool> enabled;
        std::string state;
    };
    // A flag that is off and one that could not be read both replace the cards, and only the state
    // word in the sentence differs.
    for (const Case& c : {Case{false, "false"}, Case{std::nullopt, "notreadable"}}) {
        InfoPanelScreen s;
        // Drawn at the full 1400 px because the sentence searched for has to stand on one line.
        // The rejected count is 3, a value that would be shown if the cards were drawn.
        s.draw(1400, info_panel_conn(), counted(c.enabled, 3));
        EXPECT_FALSE(s.harness.item("diagnostics-cards").has_value());
        const std::string text = s.text();
        EXPECT_NE(text.find("ServerDiagnostics/EnabledFlagis" + c.state +
                            "onthisserver;thecountersread0.Someserversletanadministratorenableitbywritingtrueto"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("Securityrejectedsessions"), std::string::npos) << "no counter is shown";
    }
}

}  // namespace
