// The OPC UA rows under a connection in the application's explorer: which rows a connection's
// snapshot gives, the subscription menu's entries, and frames of the headless harness drawing
// them for the connected bench simulator, where a click opens the row's tab.
#include "plugin_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/subscriptions/menu.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_core/overloaded.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace subscriptions = opc_ui::subscriptions;

namespace address_space = opc_ui::address_space;
namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace action = opc_ui::action;
using opc_ui::state::ViewKey;
using Texts = std::vector<std::string>;

// A colour handed to rows() so that the test can recognise it again on the warning badge.
const tessel_ui::Colour warn_colour = tessel_ui::Colour::rgb(0xe2b45c);

// The requested and revised intervals are equal unless a case says otherwise, which keeps the "*"
// off the interval badge. With 500 requested and 1000 revised the badge reads "1 s*".
items::SubscriptionRow subscription_row(std::string name, std::uint32_t id, bool events = false, std::uint32_t requested = 1000,
                          std::uint32_t revised = 1000) {
    items::SubscriptionRow s;
    s.name = std::move(name);
    s.sub_id = opc_engine::SubId{id};
    s.is_events = events ? 1 : 0;
    s.requested_ms = requested;
    s.revised_ms = revised;
    return s;
}

// A connected snapshot with three namespaces, the source of the "3 ns" badge. The tests change
// single fields of the result to get the bench, offline and read-only variants.
live::ConnSnapshot explorer_plant(std::vector<items::SubscriptionRow> subs) {
    live::ConnSnapshot c;
    c.id = "plant";
    c.name = "North Plant";
    c.state_text = "connected";
    c.is_connected = true;
    c.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant", "urn:plant:tags"});
    c.subscriptions = std::move(subs);
    return c;
}

// Each row as "label [badges] #tag", badges as their text (a glyph badge as "!").
Texts explorer_lines(const std::vector<address_space::Row>& rows) {
    Texts out;
    for (const auto& r : rows) {
        std::string line = r.label;
        // The badge's colour is not part of the line, so a test that cares about it has to look at
        // the row itself.
        for (const auto& b : r.badges) line += " [" + (b.kind == tessel_ui::chrome::tree::PartKind::Glyph ? std::string("!") : b.text) + "]";
        if (r.tag) line += " #" + *r.tag;
        out.push_back(line);
    }
    return out;
}

TEST(ExplorerRows, WhatEachConnectionShows) {
    // This connection has a subscription, but only for events. The rows for a new subscription and
    // for opening a watch list therefore still appear; a data subscription makes them go away.
    live::ConnSnapshot events_only = explorer_plant({subscription_row("Alarms", 7, true)});
    events_only.unacked_conditions = 2;
    live::ConnSnapshot bench = explorer_plant({});
    bench.id = "uasim";
    bench.is_bench = true;
    // With no namespace list the Address space row stays and only its count badge is missing.
    bench.namespaces = nullptr;
    live::ConnSnapshot offline = explorer_plant({});
    offline.is_connected = false;
    offline.state_text = "offline";
    live::ConnSnapshot data = explorer_plant({subscription_row("Tank", 12, false, 500, 1000), subscription_row("Big", 300)});
    // Builds an item that has nothing but a status, since the warning badge depends on that alone
    // here.
    const auto with_status = [](std::uint32_t status) {
        auto row = std::make_shared<items::ItemRow>();
        row->status = status;
        return items::SnapshotItem{row};
    };
    // An OPC UA status carries its severity in the top two bits. 0x80000000 has them at 10, which
    // is bad, so one such item among good ones puts the "!" on Tank. 0x3FFFFFFF sets every bit
    // below those two and is still good, so Big gets no badge.
    data.subscriptions[0].items = {with_status(0), with_status(0x8000'0000)};
    data.subscriptions[1].items = {with_status(0x3FFF'FFFF)};

    // The snapshot is held by reference, so the connections above must outlive the table.
    struct Case {
        std::string_view what;
        const live::ConnSnapshot& conn;
        std::string_view query;
        Texts rows;
    };
    // A query that matches the connection's name keeps all its rows, which is why the "north" case
    // expects the same lines as an empty query. "tan" occurs only in a subscription's name, so
    // that row stands alone and the fixed rows go.
    const Case cases[] = {
        {"only events", events_only, "",
         {"Address space [3 ns]", "Server [connected]", "Trace", "Alarms & events [2 unacked]", "History",
          "New subscription\u2026", "Open watch list\u2026", "Alarms [events] #7"}},
        {"the bench, no namespaces yet", bench, "",
         {"Simulator [serving]", "Address space", "Server [connected]", "Trace", "History", "New subscription\u2026",
          "Open watch list\u2026"}},
        {"not connected", offline, "", {"Address space [3 ns]", "Server [offline]", "Trace"}},
        {"data subscriptions", data, "",
         {"Address space [3 ns]", "Server [connected]", "Trace", "History", "Tank [!] [1 s*] #12", "Big [1 s]"}},
        {"the connection's name matches", data, "north", explorer_lines(address_space::rows(data, "", warn_colour))},
        {"one subscription's name matches", data, "tan", {"Tank [!] [1 s*] #12"}},
        {"nothing matches", data, "pump", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(explorer_lines(address_space::rows(c.conn, c.query, warn_colour)), c.rows);
    }

    // Index 4 is Tank: Address space, Server, Trace and History come before it. A fixed row added
    // or removed in rows() shifts this index.
    const auto rows = address_space::rows(data, "", warn_colour);
    EXPECT_EQ(rows[4].badges[0].colour, warn_colour);
    EXPECT_EQ(rows[4].view, ViewKey(ViewKey::Items{"plant", opc_engine::SubId{12}}));
    EXPECT_EQ(rows[0].address_space, true);
    // The pointer is checked before use because the row's action is a variant; another alternative
    // would give null.
    const auto* browse = std::get_if<action::BrowseConnection>(&rows[0].action);
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->conn, "plant");
    // The row of an event subscription leads to the connection's alarms view, where that of a data
    // subscription leads to its own items.
    EXPECT_EQ(address_space::rows(events_only, "", warn_colour).back().view, ViewKey(ViewKey::Alarms{"plant"}));
}

// The shell hands over its search text case-folded: the connection's and the subscriptions' names
// are compared case-folded too.
TEST(ExplorerRows, AFoldedSearchTextFindsNamesInAnyScript) {
    live::ConnSnapshot plant = explorer_plant({subscription_row("\u00dcberwachung", 4), subscription_row("Tank", 5)});  // Überwachung
    plant.name = "Kl\u00e4ranlage Stra\u00dfe 3";  // Kläranlage Straße 3
    struct Case {
        const char* query;
        Texts rows;
    };
    // Case folding turns "ß" into "ss", so "strasse 3" finds "Straße 3". It does not strip
    // accents, so "uberwachung" without the umlaut finds nothing.
    const Case cases[] = {
        {"\u00fcberwachung", {"\u00dcberwachung [1 s] #4"}},
        {"kl\u00e4ranlage", explorer_lines(address_space::rows(plant, "", warn_colour))},
        {"strasse 3", explorer_lines(address_space::rows(plant, "", warn_colour))},
        {"uberwachung", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(explorer_lines(address_space::rows(plant, c.query, warn_colour)), c.rows) << c.query;
}

// Turns an action into short text so that whole menus can be compared as lists of strings. The
// generic overload takes each action type without one of its own, so an unexpected action shows up
// as "other" and fails the comparison instead of stopping the build.
std::string action_text(const opc_ui::action::UiAction& a) {
    return std::visit(hvx_core::overloaded{
                          [](const action::OpenView& o) {
                              const auto* watch = std::get_if<ViewKey::Watch>(&o.view.kind);
                              return watch ? "open " + watch->path : std::string("open view");
                          },
                          [](const action::OpenSubscription& o) { return "page " + o.page; },
                          [](const action::OpenAddItemsDialog&) { return std::string("add items"); },
                          [](const action::OpenEditSubscriptionDialog&) { return std::string("modify"); },
                          [](const action::SaveSubscriptionAsWatchList&) { return std::string("save"); },
                          [](const action::CopyText& c) { return "copy " + c.label + ": " + c.text; },
                          [](const action::AskDeleteSubscription& d) { return "ask to delete " + std::to_string(d.sub.value); },
                          [](const action::DeleteSubscription& d) { return "delete " + std::to_string(d.sub.value); },
                          [](const auto&) { return std::string("other"); },
                      },
                      a);
}

// Puts the caption first, then one line per entry: "| " in front marks an entry with a separator,
// " !" at the end a dangerous one. Order, grouping and danger marks are thus all compared
// together.
Texts menu(const live::ConnSnapshot& conn, const items::SubscriptionRow& s, const std::optional<std::string>& watch_path) {
    Texts out{subscriptions::menu_caption(s)};
    for (const auto& e : subscriptions::menu_entries(conn, s, ViewKey(ViewKey::Alarms{conn.id}), watch_path))
        out.push_back(std::string(e.separated ? "| " : "") + e.label + " -> " + action_text(e.action) + (e.danger ? " !" : ""));
    return out;
}

TEST(ExplorerRows, SubscriptionMenuEntries) {
    live::ConnSnapshot conn = explorer_plant({});
    live::ConnSnapshot read_only = explorer_plant({});
    // Under this guard the menu loses "Add items", and the separator that stood before it moves to
    // "Modify subscription". Deleting stays on offer.
    read_only.guard = live::Guard::ReadOnly;
    items::SubscriptionRow gone = subscription_row("Gone", 4);
    // A row whose subscription is no longer live keeps its pages and the copy entry, but loses
    // adding, modifying, saving and deleting.
    gone.live = 0;
    struct Case {
        std::string_view what;
        const live::ConnSnapshot& conn;
        items::SubscriptionRow sub;
        Texts entries;
        // Last and defaulted, so only the case with a watch list has to name a path. Its menu
        // entry shows the file name alone, while the action carries the full path.
        std::optional<std::string> watch_path = std::nullopt;
    };
    const Case cases[] = {
        {"a live data subscription", conn, subscription_row("Tank", 12),
         {"subscription 12 \u00b7 Tank", "Items -> page items", "Chart -> page chart", "Publishing -> page publishing",
          "Trace -> page trace", "| Add items\u2026 -> add items", "Modify subscription\u2026 -> modify",
          "Save as watch list\u2026 -> save", "| Copy name -> copy Subscription name: Tank",
          "| Delete subscription -> ask to delete 12 !"}},
        {"read-only", read_only, subscription_row("Tank", 12),
         {"subscription 12 \u00b7 Tank", "Items -> page items", "Chart -> page chart", "Publishing -> page publishing",
          "Trace -> page trace", "| Modify subscription\u2026 -> modify", "Save as watch list\u2026 -> save",
          "| Copy name -> copy Subscription name: Tank", "| Delete subscription -> ask to delete 12 !"}},
        {"events", conn, subscription_row("Alarms", 7, true),
         {"subscription 7 \u00b7 Alarms", "Alarms & events -> open view", "| Copy name -> copy Subscription name: Alarms"}},
        {"no longer in the engine", conn, gone,
         {"subscription 4 \u00b7 Gone", "Items -> page items", "Chart -> page chart", "Publishing -> page publishing",
          "Trace -> page trace", "| Copy name -> copy Subscription name: Gone"}},
        {"made from a watch list", read_only, subscription_row("Pumps", 3),
         {"subscription 3 \u00b7 Pumps", "Items -> page items", "Chart -> page chart", "Publishing -> page publishing",
          "Trace -> page trace", "| Modify subscription\u2026 -> modify", "Save as watch list\u2026 -> save",
          "Open pumps.uawatch.yaml -> open /data/lists/pumps.uawatch.yaml",
          "| Copy name -> copy Subscription name: Pumps", "| Delete subscription -> ask to delete 3 !"},
         "/data/lists/pumps.uawatch.yaml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menu(c.conn, c.sub, c.watch_path), c.entries);
    }
}

// The connected bench drawn by the real plug-in in frames of the headless harness.
struct BenchExplorerRows : ::testing::Test {
    // GoogleTest makes a new fixture for each test, so each one gets its own plug-in run and bench
    // connection.
    opc_ui_test::PluginRun run;
    void SetUp() override {
        run.build(run.options());
        ASSERT_TRUE(run.bench_connected());
        // The setup adds the bench's preset subscriptions and the alarm subscription a frame at a
        // time, as the engine creates them: the rows are looked at once all are listed.
        ASSERT_TRUE(run.frames_until([&] {
            // The lookup gives null until the subscription is listed, so the condition holds only
            // once all three are there.
            return run.subscription_named("uasim", "Intake overview") && run.subscription_named("uasim", "Fast trend") &&
                   run.subscription_named("uasim", "Alarms");
        }));
        // Drops what the connection and setup asked of the host, so that the tests see only
        // requests caused by their own clicks.
        run.host.requests.clear();
    }
    // Draws one frame. An empty query stands for no search.
    void rows(std::string_view query = {}) {
        run.harness.frame([&](tessel_ui::Ui& ui) { run.plugin->explorer_rows_filtered(run.host.ctx, "uasim", query, ui); });
    }
    // Keeps the tab requests in the order they were made and passes over the other kinds.
    std::vector<halvex::TabKey> opened() {
        std::vector<halvex::TabKey> out;
        for (const auto& r : run.host.requests)
            if (const auto* o = std::get_if<halvex::OpenTab>(&r)) out.push_back(o->key);
        return out;
    }
    // A fixed row by its label.
    static std::string row(std::string_view label) { return "ua:uasim/row/fixed/" + std::string(label); }
    // The row must have been drawn in an earlier frame, since its position is looked up before the
    // click; call rows() first. The function returns void because ASSERT_TRUE needs that, and a
    // failed assertion leaves only this function, not the calling test.
    void click(std::string_view label) {
        ASSERT_TRUE(run.harness.item(row(label))) << label;
        run.harness.click(run.harness.rect(row(label)).centre(),
                          [&](tessel_ui::Ui& ui) { run.plugin->explorer_rows(run.host.ctx, "uasim", ui); });
    }
};

TEST_F(BenchExplorerRows, TheRowsAndWhatAClickOpens) {
    rows();
    // The harness reads glyphs: spaces paint nothing.
    for (const char* label : {"Simulator", "serving", "Addressspace", "Server", "Trace", "Alarms&events", "History",
                              "Intakeoverview", "Fasttrend"})
        EXPECT_TRUE(opc_ui_test::screen_reads(run.harness, label)) << label << "\n" << opc_ui_test::screen_text(run.harness);
    // With data subscriptions listed, new ones are made from their menus.
    EXPECT_FALSE(opc_ui_test::screen_reads(run.harness, "Newsubscription"));
    click("Server");
    // Compares the whole list, so a second tab opened by the same click would fail too.
    EXPECT_EQ(opened(), (std::vector{opc_ui::proto::tab_key(ViewKey::Server{"uasim"})}));
    run.host.requests.clear();
    click("Address space");
    // Looks for the request anywhere in the list, so other requests made by the same click do not
    // matter. The checks after it make sure the plug-in's own panel has switched to this
    // connection as well.
    const bool browsed = std::any_of(run.host.requests.begin(), run.host.requests.end(), [](const auto& r) {
        const auto* b = std::get_if<halvex::request::BrowseConnection>(&r);
        return b && b->connection == "uasim";
    });
    EXPECT_TRUE(browsed);
    EXPECT_TRUE(opc_ui_test::PluginProbe::browse_panel(*run.plugin).shown);
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*run.plugin).conn, "uasim");
}

// A secondary click on a subscription's row opens its menu: the session's alarm subscription is no
// subscription of the user's, so only the data subscriptions offer to be saved as a watch list.
TEST_F(BenchExplorerRows, OnlyDataSubscriptionsOfferAWatchList) {
    struct Case {
        const char* name;
        bool saves;
    };
    for (const Case c : {Case{"Alarms", false}, Case{"Intake overview", true}}) {
        SCOPED_TRACE(c.name);
        // The row's id contains the subscription id, which is known only once the engine has
        // created the subscription, so it is looked up by name.
        const std::string id = "ua:uasim/row/sub/" + std::to_string(run.subscription_named("uasim", c.name)->sub_id.value);
        rows();
        ASSERT_TRUE(run.harness.item(id));
        run.harness.click(run.harness.rect(id).centre(),
                          [&](tessel_ui::Ui& ui) { run.plugin->explorer_rows(run.host.ctx, "uasim", ui); }, 1);
        // Draws one more frame after the click, so that the menu's entries are there to be found.
        rows();
        EXPECT_TRUE(run.harness.item("Copy name")) << "the menu is open";
        // The menu must be open for this to mean anything: without the check before it, a menu
        // that never opened would pass as "Alarms" offering no watch list.
        EXPECT_EQ(run.harness.item("Save as watch list\u2026").has_value(), c.saves);
        run.harness.press_key(tessel_ui::Key::Escape);
        // Frames are drawn after the key press before the menu is looked for again. The loop also
        // needs it closed, or the next case could find the entries of this one.
        rows();
        rows();
        EXPECT_FALSE(run.harness.item("Copy name")) << "Escape closes the menu";
    }
}

TEST_F(BenchExplorerRows, ASearchThatMatchesNothingDrawsNothing) {
    rows("no such name");
    EXPECT_FALSE(run.harness.item(row("Server")));
    // Shows that the first half did not pass just because nothing is ever drawn. The Server row
    // comes back although its own label does not contain the query.
    rows("simulator");
    EXPECT_TRUE(run.harness.item(row("Server")));
}

}  // namespace
