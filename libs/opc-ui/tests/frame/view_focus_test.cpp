// The active view's focus as the engine gets it: which view shows which subscriptions, traffic
// and alarms, handed over only when it changed and waking the engine only for what came into view;
// in the running plug-in as in hand-filled views; and the three lookups that turn connection ids and watch-list paths into engine ids.
#include "live_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/frame/view_focus.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/subscriptions/flow.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using opc_engine::ConnId;
using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui::live::ConnSnapshot;
using opc_ui::items::SubscriptionRow;
using opc_ui::frame::ViewFocus;
using opc_ui::items::ItemsPane;

// The events flag marks an alarms row, which the lists of a connection's data subscriptions leave
// out.
SubscriptionRow sub_row(std::uint32_t sub, std::optional<std::string> display_name = std::nullopt, bool events = false) {
    SubscriptionRow row;
    row.sub_id = SubId{sub};
    row.display_name = std::move(display_name);
    row.is_events = events ? 1 : 0;
    return row;
}

ConnSnapshot conn_row(std::string id, std::vector<SubscriptionRow> subs) {
    ConnSnapshot row;
    row.id = std::move(id);
    row.subscriptions = std::move(subs);
    return row;
}

// Keeps the order given, and comparing the results is sensitive to order. An empty list here is a
// focus part that is present but empty, unlike a part left out.
std::vector<SubId> subs(std::initializer_list<std::uint32_t> ids) {
    std::vector<SubId> out;
    for (auto id : ids) out.push_back(SubId{id});
    return out;
}

std::vector<ConnId> conns(std::initializer_list<std::uint32_t> ids) {
    std::vector<ConnId> out;
    for (auto id : ids) out.push_back(ConnId{id});
    return out;
}

// p1 (engine id 1) with two data subscriptions and its alarms row, p2 (engine id 2) with one
// named after a watch list, p3 with no live entry.
struct FocusFixture : opc_ui_test::LiveFixture {
    opc_ui::live::Snapshot snapshot;
    opc_ui::state::ViewsState views;
    opc_ui::items::ItemsViews items;
    std::optional<ViewFocus> last_focus;
    // Counts calls of the waker set in the constructor. That waker captures `this`, so the fixture
    // must not be copied or moved.
    int engine_wakes = 0;

    FocusFixture() {
        start("p1", 1, opc_ui_test::shared::ConnState::Connected);
        start("p2", 2, opc_ui_test::shared::ConnState::Connected);
        // Row 9 stands before row 4 on purpose of the expectations: views of the whole connection
        // list {4, 9}, which shows that the focus is sorted rather than in row order. Row 6 is the
        // alarms row and never appears there.
        snapshot.connections.push_back(conn_row("p1", {sub_row(9), sub_row(4, "/w/line.uawatch.yaml"), sub_row(6, std::nullopt, true)}));
        snapshot.connections.push_back(conn_row("p2", {sub_row(2, "/w/line.uawatch.yaml"), sub_row(8)}));
        snapshot.connections.push_back(conn_row("p3", {sub_row(11, "/w/line.uawatch.yaml")}));
        // p3's subscription is only named like the file; p2's was renamed since it was linked.
        live.watch_links[{"p1", SubId{4}}] = "/w/line.uawatch.yaml";
        live.watch_links[{"p2", SubId{2}}] = "/w/line.uawatch.yaml";
        // With the name changed, only the file link still ties subscription 2 to the watch list. A
        // lookup by name would miss it and pick up p3's subscription 11 instead.
        snapshot.connections[1].subscriptions[0].display_name = "Renamed";
        // Set after the connections are started, so the count begins at zero for the test's first
        // show().
        live.shared->focus.set_waker([this] { ++engine_wakes; });
    }

    // Makes `view` the active view (none: a tab of another protocol) and runs the frame's step.
    bool show(std::optional<ViewKey> view) {
        views.views = {ViewKey(ViewKey::Decoder{})};
        if (view) views.views.push_back(*view);
        // With a view the list has two entries and index 1 is the last. Without one it has a
        // single entry, and its size, 1, is an index past the end, which stands for no active
        // view.
        views.active_view = view ? 1 : views.views.size();
        return opc_ui::frame::follow_view_focus(live, last_focus, snapshot, views, items);
    }
};

// One row of the table: the view to show, the pane to choose beforehand, if any, and the whole
// focus expected from it.
struct FocusCase {
    const char* what;
    std::optional<ViewKey> view;
    std::optional<ItemsPane> pane;
    ViewFocus focus;
};

TEST(ViewFocus, EachKindOfViewShowsItsOwnPart) {
    // p1 has no row for subscription 5. An items view names its subscription itself, so the focus
    // contains 5 without any lookup, while the publishing pane takes the rows and yields {4, 9}.
    const ViewKey::Items five{"p1", SubId{5}};
    const std::vector<FocusCase> cases{
        {"no OPC UA view", std::nullopt, std::nullopt, {}},
        {"items", ViewKey(five), std::nullopt, {subs({5}), {}, {}}},
        {"items, chart pane", ViewKey(five), ItemsPane::Chart, {subs({5}), {}, {}}},
        {"items, trace pane: its subscription and the connection's traffic", ViewKey(five), ItemsPane::Trace,
         {subs({5}), conns({1}), {}}},
        {"items, publishing pane: the connection's data subscriptions and its traffic", ViewKey(five),
         ItemsPane::Publishing, {subs({4, 9}), conns({1}), {}}},
        {"trace", ViewKey(ViewKey::Trace{"p2"}), std::nullopt, {{}, conns({2}), {}}},
        {"trace of a connection not started", ViewKey(ViewKey::Trace{"p3"}), std::nullopt, {{}, conns({}), {}}},
        {"alarms", ViewKey(ViewKey::Alarms{"p1"}), std::nullopt, {{}, {}, conns({1})}},
        {"node", ViewKey(ViewKey::Node{"p1", "ns=2;s=Pump"}), std::nullopt, {subs({4, 9}), {}, {}}},
        {"server", ViewKey(ViewKey::Server{"p2"}), std::nullopt, {subs({2, 8}), {}, {}}},
        {"simulator", ViewKey(ViewKey::Simulator{"p1"}), std::nullopt, {subs({4, 9}), {}, {}}},
        {"watch list: by the file link on every connection, not by name", ViewKey(ViewKey::Watch{"/w/line.uawatch.yaml"}),
         std::nullopt, {subs({2, 4}), {}, {}}},
        {"watch list nothing was made from", ViewKey(ViewKey::Watch{"/w/other.uawatch.yaml"}), std::nullopt,
         {subs({}), {}, {}}},
        {"history", ViewKey(ViewKey::History{"p1"}), std::nullopt, {}},
        {"certificates", ViewKey(ViewKey::Certificates{}), std::nullopt, {}},
        {"recording", ViewKey(ViewKey::Recording{"run-1"}), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // A new fixture per row leaves last_focus unset, so even an empty focus counts as a change
        // and is handed over.
        FocusFixture f;
        if (c.pane) f.items.views[five].pane = c.pane;
        EXPECT_TRUE(f.show(c.view)) << "the first frame always hands a focus over: " << c.what;
        ASSERT_TRUE(f.last_focus) << c.what;
        EXPECT_EQ(*f.last_focus, c.focus) << c.what;
        const auto& record = f.live.shared->focus;
        // The range spans every subscription id in the fixture, including alarms row 6 and p3's
        // 11, so one shown by mistake is caught as well as one missing. An absent part has to
        // answer false for each id.
        for (std::uint32_t sub = 1; sub <= 11; ++sub)
            EXPECT_EQ(record.shows_subscription(SubId{sub}),
                      c.focus.subscriptions && std::ranges::count(*c.focus.subscriptions, SubId{sub}) > 0)
                << c.what << ", subscription " << sub;
        // Only engine ids 1 and 2 exist here, since p3 has no live entry to give it one.
        for (std::uint32_t conn = 1; conn <= 2; ++conn) {
            EXPECT_EQ(record.shows_traffic(ConnId{conn}), c.focus.trace && std::ranges::count(*c.focus.trace, ConnId{conn}) > 0)
                << c.what;
            EXPECT_EQ(record.shows_alarms(ConnId{conn}), c.focus.alarms && std::ranges::count(*c.focus.alarms, ConnId{conn}) > 0)
                << c.what;
        }
    }
}

// Handing over and waking are separate: all four views change the focus and make show() return
// true, but only three of them bring something new into view.
TEST(ViewFocus, OnlyWhatComesIntoViewWakesTheEngine) {
    FocusFixture f;
    EXPECT_TRUE(f.show(ViewKey(ViewKey::Items{"p1", SubId{5}})));
    EXPECT_EQ(f.engine_wakes, 1);
    EXPECT_TRUE(f.live.shared->focus.take_changed());

    EXPECT_TRUE(f.show(ViewKey(ViewKey::Items{"p1", SubId{7}}))) << "5 -> 7";
    EXPECT_EQ(f.engine_wakes, 2) << "7 came into view";
    EXPECT_TRUE(f.live.shared->focus.shows_subscription(SubId{7}));
    EXPECT_FALSE(f.live.shared->focus.shows_subscription(SubId{5}));
    // Taking the flag also clears it. Without this call the flag raised by 7 would still be set
    // when the history view is checked below.
    EXPECT_TRUE(f.live.shared->focus.take_changed());

    EXPECT_TRUE(f.show(ViewKey(ViewKey::History{"p1"}))) << "a view with no subscription hands over an empty focus";
    EXPECT_EQ(f.engine_wakes, 2) << "nothing came into view";
    EXPECT_FALSE(f.live.shared->focus.shows_subscription(SubId{7}));
    // Losing a subscription updates the record without raising the flag, just as it wakes nobody.
    EXPECT_FALSE(f.live.shared->focus.take_changed());

    EXPECT_TRUE(f.show(ViewKey(ViewKey::Alarms{"p2"})));
    EXPECT_EQ(f.engine_wakes, 3) << "p2's alarms came into view";
}

TEST(ViewFocus, AnUnchangedFocusIsNotHandedOverAgain) {
    FocusFixture f;
    const ViewKey seven(ViewKey::Items{"p1", SubId{7}});
    EXPECT_TRUE(f.show(seven));
    // Whatever the record holds now, a frame with the same view leaves it alone.
    const SubId other[] = {SubId{99}};
    // Written straight into the record, behind the back of last_focus. If the next frame handed
    // its focus over again, 99 would be replaced by 7.
    f.live.shared->focus.hand_over(other, {}, {});
    EXPECT_FALSE(f.show(seven));
    EXPECT_TRUE(f.live.shared->focus.shows_subscription(SubId{99}));
    EXPECT_FALSE(f.live.shared->focus.shows_subscription(SubId{7}));

    // The same subscriptions in another view kind is the same focus.
    f.snapshot.connections[0].subscriptions = {sub_row(7)};
    // The server view now lists p1's only row, 7, which equals the focus of the items view before
    // it. The comparison is between focuses, not between views.
    EXPECT_FALSE(f.show(ViewKey(ViewKey::Server{"p1"})));
    EXPECT_TRUE(f.show(ViewKey(ViewKey::History{"p1"})));
    EXPECT_EQ(f.last_focus, ViewFocus{});
    // A part present but empty differs from one absent.
    f.snapshot.connections[0].subscriptions = {};
    // The history view left the subscriptions part absent and the server view gives an empty list.
    // Neither shows anything, yet they compare as different, so this counts as one more change.
    EXPECT_TRUE(f.show(ViewKey(ViewKey::Server{"p1"})));
    EXPECT_EQ(f.last_focus, (ViewFocus{subs({}), std::nullopt, std::nullopt}));
    EXPECT_FALSE(f.show(ViewKey(ViewKey::Server{"p1"})));
}

TEST(ViewFocus, WithoutAnEngineNothingIsHandedOver) {
    opc_ui_test::LiveFixture f(false);
    opc_ui::state::ViewsState views;
    views.views = {ViewKey(ViewKey::Items{"p1", SubId{5}})};
    std::optional<ViewFocus> last_focus;
    EXPECT_FALSE(opc_ui::frame::follow_view_focus(f.live, last_focus, {}, views, {}));
    // The focus is not noted as handed over either, so a later frame with an engine would still
    // see it as new.
    EXPECT_FALSE(last_focus);
}

TEST(FocusLookups, SubscriptionsAndEngineIdsOfViews) {
    // The id "a" occurs twice, and its second row holds 12, so a lookup that gathered every
    // matching row would be caught.
    const std::vector<ConnSnapshot> rows{
        conn_row("alarms-only", {sub_row(6, std::nullopt, true)}),
        conn_row("a", {sub_row(3, "/f.uawatch.yaml"), sub_row(1)}),
        conn_row("b", {sub_row(2, "/f.uawatch.yaml")}),
        conn_row("a", {sub_row(12)}),
    };
    EXPECT_EQ(opc_ui::frame::connection_sub_ids(rows, "alarms-only"), subs({})) << "only the events row";
    // The lookup itself does not sort: {3, 1} is the order of the rows.
    EXPECT_EQ(opc_ui::frame::connection_sub_ids(rows, "a"), subs({3, 1})) << "the first row, in row order";
    EXPECT_EQ(opc_ui::frame::connection_sub_ids(rows, "A"), subs({})) << "ids compare byte for byte";
    const opc_ui::frame::WatchLinks links{{{"a", SubId{3}}, "/f.uawatch.yaml"},
                                          {{"b", SubId{2}}, "/f.uawatch.yaml"},
                                          {{"b", SubId{3}}, "/g.uawatch.yaml"}};
    // The rows set the order, not the subscription ids: 3 belongs to "a", which comes before "b"
    // with its 2.
    EXPECT_EQ(opc_ui::frame::watch_sub_ids(links, rows, "/f.uawatch.yaml"), subs({3, 2})) << "first connection first";
    EXPECT_EQ(opc_ui::frame::watch_sub_ids(links, rows, "/F.uawatch.yaml"), subs({}));
    // The link names subscription 3 of "b", but the rows list 3 only under "a". Connection and
    // subscription have to match together.
    EXPECT_EQ(opc_ui::frame::watch_sub_ids(links, rows, "/g.uawatch.yaml"), subs({}))
        << "a link names its connection: sub 3 of b is not listed";

    std::vector<opc_ui::live::LiveEntry> entries(2);
    entries[0].id = "a";
    entries[0].conn = ConnId{4};
    entries[1].id = "b";
    entries[1].conn = ConnId{5};
    // The result follows the ids asked for, not the entries. The unknown "gone" is left out, and
    // the repeated "b" gives 5 twice.
    EXPECT_EQ(opc_ui::frame::conn_ids_of({"b", "gone", "a", "b"}, entries), conns({5, 4, 5}));
}

// The running plug-in on the bench: the tab shown decides what the engine's record holds.
TEST(ViewFocus, TheRunningPluginHandsTheShownTabToTheEngine) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    auto& ops = opc_ui_test::PluginProbe::subscriptions(*run.plugin);
    const auto sub = opc_ui::subscriptions::create_subscription(ops.live(), "uasim", "Tank",
                                                       {opc_core::NodeId{2, std::string("Storage.T301.Level")}}, 1000, -1);
    ASSERT_TRUE(sub);
    const auto conn = ops.live().entry("uasim")->conn;
    // A reference into the running plug-in's shared state, so the checks below see each change the
    // frames make without fetching it again.
    const auto& record = opc_ui_test::PluginProbe::live(*run.plugin).shared->focus;
    EXPECT_FALSE(record.shows_subscription(*sub)) << "no tab shows it yet";

    // The host context stores only a pointer to this key, so the key has to live as long as frames
    // run with it.
    const halvex::TabKey items = opc_ui::proto::tab_key(ViewKey::Items{"uasim", *sub});
    run.host.ctx.active_tab = &items;
    // Opening is queued, while the active tab is set directly. The frames run below bring the two
    // together, hence the wait instead of an immediate check.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::OpenView{ViewKey::Items{"uasim", *sub}});
    ASSERT_TRUE(run.frames_until([&] { return record.shows_subscription(*sub); })) << "its items tab is shown";
    EXPECT_FALSE(record.shows_traffic(conn));

    const halvex::TabKey trace = opc_ui::proto::tab_key(ViewKey::Trace{"uasim"});
    run.host.ctx.active_tab = &trace;
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::OpenView{ViewKey::Trace{"uasim"}});
    ASSERT_TRUE(run.frames_until([&] { return record.shows_traffic(conn); })) << "the trace tab is shown";
    EXPECT_FALSE(record.shows_subscription(*sub)) << "out of view";
    // Shut down while `trace` still exists: `run` was declared first and is destroyed last, when
    // the host's tab pointer would already refer to a dead key.
    run.plugin->shutdown();
}

}  // namespace
