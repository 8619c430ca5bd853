// The view, explorer and address-space actions against the real plug-in whose connections hand
// every command to a recorder: what each action changes in the plug-in's state, what it hands the
// shell and which Browse commands go out.
#include "recorded_run.hpp"

#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/state/views.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
namespace action = opc_ui::action;
using opc_ui::state::ViewKey;
using opc_ui_test::SubActionRun;
using opc_ui_test::Texts;

// The tests perform actions on one running plug-in and compare what perform() returns, toast texts
// first and sent commands second, with the state read through PluginProbe. The recorder answers no
// command, so a Browse stays in flight until a test writes its result into the engine's shared
// state itself. That is how a Browse held back by an unanswered one is told from one that was not
// needed. The steps of a case table share one run, so a row may depend on what the rows before it
// left behind, and reordering them can change the expected results.
const opc_core::NodeId actions_objects{0, std::uint32_t{85}};
const opc_core::NodeId pumps{2, std::string("Pumps")};

struct ViewActionsRun : SubActionRun {
    // The constructor connects "plant" alone; "line" and "idle" serve the cases about another
    // server or one without a session, and a test that needs them up connects them itself.
    ViewActionsRun() : SubActionRun({opc_ui_test::profile("plant", "Plant"), opc_ui_test::profile("line", "Line"), opc_ui_test::profile("idle", "Idle")}) {
        tick();
        connect("plant");
    }
    // The tree is a set of connection and node pairs: presence means expanded, and the same node
    // opened under another connection does not count.
    bool expanded(const opc_core::NodeId& node) const {
        return opc_ui_test::PluginProbe::browse_panel(*plugin).tree.contains(std::pair{std::string("plant"), node});
    }
    // Null while "plant" has no search. The pointer leads into the plug-in's live entry, so ask
    // for it again after each action instead of keeping it.
    const opc_ui::live::WalkState* walk() const { return opc_ui_test::PluginProbe::live(*plugin).entry("plant")->search_walk ? &*opc_ui_test::PluginProbe::live(*plugin).entry("plant")->search_walk : nullptr; }
    // The requests of one frame that performs `a`, other than toasts, as short texts.
    Texts panel_requests(opc_ui::action::UiAction a) {
        // Requests left by earlier frames are dropped first, so that the result belongs to this
        // action's frame.
        host.requests.clear();
        opc_ui_test::PluginProbe::queue(*plugin, std::move(a));
        tick();
        Texts out;
        // The exchange takes the list and leaves the host's one empty for the next call.
        for (const halvex::PluginRequest& r : std::exchange(host.requests, {})) {
            // The section is written as its number and a toggling request gets a suffix, so an
            // expected "side 1" also says that the request does not toggle.
            if (const auto* s = std::get_if<halvex::request::ShowSide>(&r))
                out.push_back("side " + std::to_string(int(s->section)) + (s->toggle ? " toggle" : ""));
            if (const auto* b = std::get_if<halvex::request::BrowseConnection>(&r)) out.push_back("browse " + b->connection);
        }
        return out;
    }
};

TEST(ViewActions, BrowsePanelTreeAndItsBrowses) {
    ViewActionsRun run;
    // The session's set-up has the Objects folder's Browse out already: the panel sends no second one.
    EXPECT_EQ(run.perform({action::BrowseConnection{"plant"}}).second, Texts{});
    // The folder still being in flight is the reason for the empty command list above; without
    // this check a panel that never browses would pass too.
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->browse_in_flight.contains(actions_objects));
    EXPECT_TRUE(run.expanded(actions_objects));
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*run.plugin).conn, "plant");
    EXPECT_TRUE(opc_ui_test::PluginProbe::browse_panel(*run.plugin).shown);

    // `sent` lists the commands of that one step, while the two flags give the state of the tree
    // after it.
    struct Case {
        std::string_view what;
        opc_ui::action::UiAction action;
        Texts sent;
        bool objects_open;
        bool pumps_open;
    };
    // Pumps is browsed once, by the first expansion. Collapsing the node does not withdraw that
    // Browse, so the second expansion and the refresh find it unanswered and send nothing.
    // Refreshing "idle" must leave the tree of "plant" as it is.
    Case cases[] = {
        // The first one's Browse is still in flight: the second asks nothing and keeps the folder open.
        {"open again", action::BrowseConnection{"plant"}, {}, true, false},
        {"expand a node", action::ToggleBrowseNode{pumps, "plant"}, {"Browse ns=2;s=Pumps"}, true, true},
        {"collapse it", action::ToggleBrowseNode{pumps, "plant"}, {}, true, false},
        {"expand it again", action::ToggleBrowseNode{pumps, "plant"}, {}, true, true},
        {"refresh", action::RefreshAddressSpace{"plant"}, {}, true, true},
        {"another connection's refresh", action::RefreshAddressSpace{"idle"}, {}, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run.perform({c.action}).second, c.sent);
        EXPECT_EQ(run.expanded(actions_objects), c.objects_open);
        EXPECT_EQ(run.expanded(pumps), c.pumps_open);
    }
}

TEST(ViewActions, ExpandingANodeTheEngineHasBrowsedAsksNothing) {
    ViewActionsRun run;
    const auto c = run.conn("plant");
    // Writes what the engine would hold after browsing Pumps. The loaded children are what makes
    // the expansion below send no Browse, unlike in the test above, where the same action sends
    // one.
    opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) {
        shared::NodeInfo info;
        info.node = pumps;
        info.children_loaded = true;
        s.connection(c)->node_info.nodes[pumps] = info;
    });
    EXPECT_EQ(run.perform({action::ToggleBrowseNode{pumps, "plant"}}).second, Texts{});
    EXPECT_TRUE(run.expanded(pumps));
    // The Objects folder is not known to the engine, but the set-up's Browse of it is still out.
    EXPECT_EQ(run.perform({action::BrowseConnection{"plant"}}).second, Texts{});
}

// Refresh browses an open node the engine knows again (the server's address space may have
// changed), but never beside an unanswered Browse of it; expanding still asks nothing.
TEST(ViewActions, RefreshBrowsesKnownNodesAgain) {
    // Pumps is made known to the engine before anything is expanded, so a Browse seen in the steps
    // below comes from a refresh and not from a first expansion.
    ViewActionsRun run;
    const auto c = run.conn("plant");
    opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) {
        shared::NodeInfo info;
        info.node = pumps;
        info.children_loaded = true;
        s.connection(c)->node_info.nodes[pumps] = info;
    });
    // The engine answers the Browse of the node the plug-in has out.
    const auto answer_pumps = [&] {
        // The list pairs a request's id with its node: the search goes by the node, and the result
        // is then filed under the id, which is how the plug-in can match it to its Browse.
        const auto& requests = opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->browse_requests;
        const auto out = std::ranges::find(requests, pumps, [](const auto& r) { return r.second; });
        // ASSERT_NE returns from this lambda alone, not from the test, and needs the lambda to
        // return void.
        ASSERT_NE(out, requests.end());
        opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) {
            s.results.insert_or_assign(out->first, shared::ResultEntry{shared::Browsed{pumps}, c, {}, {}, false});
        });
    };
    struct Case {
        std::string_view what;
        opc_ui::action::UiAction action;
        Texts sent;
    };
    // The expansion finds the children loaded and asks nothing. The first refresh sends a Browse,
    // which holds back the second refresh, and neither collapsing nor expanding adds another while
    // it is out.
    Case cases[] = {
        {"expand a known node", action::ToggleBrowseNode{pumps, "plant"}, {}},
        {"refresh", action::RefreshAddressSpace{"plant"}, {"Browse ns=2;s=Pumps"}},
        {"refresh while it is out", action::RefreshAddressSpace{"plant"}, {}},
        {"collapse it", action::ToggleBrowseNode{pumps, "plant"}, {}},
        {"expand it again", action::ToggleBrowseNode{pumps, "plant"}, {}},
    };
    for (auto& step : cases) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(run.perform({step.action}).second, step.sent);
    }
    answer_pumps();
    // This frame lets the plug-in take in the result before the next refresh is performed.
    run.tick();
    EXPECT_EQ(run.perform({action::RefreshAddressSpace{"plant"}}).second, (Texts{"Browse ns=2;s=Pumps"}))
        << "an answered Browse does not hold the next refresh back";
    // Both toggles go into one call: the node closes and opens again, and opening a known node
    // still sends nothing.
    EXPECT_EQ(run.perform({action::ToggleBrowseNode{pumps, "plant"}, action::ToggleBrowseNode{pumps, "plant"}}).second, Texts{});
}

TEST(ViewActions, PanelSwitchFilterPropertiesAndNotation) {
    ViewActionsRun run;
    // "line" has no session in this run, yet the panel switches to it. The exact comparison also
    // rules out a side request next to the browse request.
    EXPECT_EQ(run.panel_requests(action::BrowseConnection{"line"}), (Texts{"browse line"}));
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*run.plugin).conn, "line");
    EXPECT_EQ(run.panel_requests(action::ShowBrowsePanel{true}), (Texts{"side 1"}));
    EXPECT_TRUE(opc_ui_test::PluginProbe::browse_panel(*run.plugin).shown);
    EXPECT_EQ(run.panel_requests(action::ShowBrowsePanel{false}), (Texts{"side 0"}));
    EXPECT_FALSE(opc_ui_test::PluginProbe::browse_panel(*run.plugin).shown);

    // The notation is handed over as a number, and 2 selects Path.
    run.perform({action::SetBrowseFilter{"level"}, action::ToggleVariableProperties{}, action::SetNotation{2}});
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*run.plugin).filter, "level");
    EXPECT_TRUE(opc_ui_test::PluginProbe::variable_properties(*run.plugin));
    EXPECT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).notation, opc_ui::proto::Notation::Path);
    // The second toggle hides the properties again, and the number out of range must leave the
    // earlier choice of Path in force.
    run.perform({action::ToggleVariableProperties{}, action::SetNotation{3}});
    EXPECT_FALSE(opc_ui_test::PluginProbe::variable_properties(*run.plugin));
    EXPECT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).notation, opc_ui::proto::Notation::Path);  // 3 names no notation
}

TEST(ViewActions, ExplorerNodesOpenCloseAndReveal) {
    ViewActionsRun run;
    // A toggle flips whether the key is in the expanded set, so the same action twice ends where
    // it began.
    run.perform({action::ToggleExplorerNode{"s:lab"}});
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).explorer.expanded.contains("s:lab"));
    run.perform({action::ToggleExplorerNode{"s:lab"}});
    EXPECT_FALSE(opc_ui_test::PluginProbe::pages(*run.plugin).explorer.expanded.contains("s:lab"));

    // Neither action names an explorer node, yet opening a connection's view expands that
    // connection, under the key "c:" and its id. The history view comes last, and its key holds
    // the connection without the node.
    run.perform({action::OpenView{ViewKey(ViewKey::Trace{"plant"})}, action::OpenHistory{"plant", "ns=2;s=Level"}});
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).explorer.expanded.contains("c:plant"));
    ASSERT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).views.views.size(), 2u);
    EXPECT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).views.views.back(), ViewKey(ViewKey::History{"plant"}));
    run.perform({action::CloseAllViews{}});
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).views.views.empty());
    // The index goes back to 0 with the list emptied, so it does not keep pointing at a closed
    // view.
    EXPECT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).views.active_view, 0u);
}

TEST(ViewActions, ServerSearchStartsStopsAndStartsOver) {
    ViewActionsRun run;
    struct Case {
        std::string_view what;
        opc_ui::action::UiAction action;
        Texts told;
    };
    // "idle" has a profile but no session and "nowhere" has no profile; both get the same text.
    // Stopping where nothing runs is silent and must not create a walk.
    Case refused[] = {
        {"never connected", action::SearchServer{"idle"}, {"Cannot search the server: That server is not connected."}},
        {"unknown", action::SearchServer{"nowhere"}, {"Cannot search the server: That server is not connected."}},
        {"stop without a walk", action::StopSearch{"plant"}, {}},
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run.perform({c.action}).first, c.told);
        EXPECT_EQ(run.walk(), nullptr);
    }

    run.perform({action::SearchServer{"plant"}});
    ASSERT_NE(run.walk(), nullptr);
    EXPECT_EQ(run.walk()->state, opc_ui::live::SearchState::Running);
    // The Objects folder, where the walk begins, counts as visited from the start.
    EXPECT_TRUE(run.walk()->visited.contains(actions_objects));
    EXPECT_EQ(run.walk()->depth_limit, 8u);
    EXPECT_EQ(run.walk()->node_limit, 5000u);
    // This is a copy, because the restart further down is compared with it after the walk has
    // changed.
    const auto started = run.walk()->visited;

    // A second search while one runs leaves it as it is: the snapshot is not even rebuilt. The action
    // alone is performed, without a frame, in which a server's answer may move the revision.
    const auto c = run.conn("plant");
    const std::uint64_t revision = opc_ui_test::PluginProbe::live(*run.plugin).ui_revision;
    opc_ui_test::PluginProbe::queue(*run.plugin, action::SearchServer{"plant"});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).ui_revision, revision);

    // The frames since have sent the walk's first Browse, which the recorder never answers.
    EXPECT_EQ(run.walk()->walk_browses.size(), 1u);
    run.perform({action::StopSearch{"plant"}});
    // Stopping keeps the walk and its state for display but empties the queue and forgets the
    // Browse that is out, so the walk has nothing left to go on with.
    EXPECT_EQ(run.walk()->state, opc_ui::live::SearchState::StoppedByUser);
    EXPECT_TRUE(run.walk()->queue.empty());
    EXPECT_TRUE(run.walk()->walk_browses.empty());
    run.perform({action::SearchServer{"plant"}});
    EXPECT_EQ(run.walk()->state, opc_ui::live::SearchState::Running);
    // The visited set equals the one of the first start: a new search begins afresh and does not
    // resume the stopped one.
    EXPECT_EQ(run.walk()->visited, started);

    // A session that is not up any more is refused.
    opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) { s.connection(c)->state = shared::ConnState::Reconnecting; });
    // The running walk has to be stopped first, since a search beside a running one is left as it
    // is; this way the refusal comes from the connection's state.
    run.perform({action::StopSearch{"plant"}});
    EXPECT_EQ(run.perform({action::SearchServer{"plant"}}).first,
              (Texts{"Cannot search the server: That server is not connected."}));
}

TEST(ViewActions, GoToDialogOffersConnectedServers) {
    ViewActionsRun run;
    // With "plant" already up this makes two connected servers, so the dialog offers "plant" at
    // index 0 and "line" at index 1. The failed "idle" is not offered.
    run.connect("line");
    run.connect("idle", shared::ConnState::Failed);
    struct Case {
        std::string_view what;
        std::optional<ViewKey> shown;  // the shell's current tab
        std::optional<std::string> browsed;
        std::optional<std::string> conn;
        std::size_t selected;
    };
    const ViewKey line_trace = ViewKey::Trace{"line"};
    const ViewKey idle_trace = ViewKey::Trace{"idle"};
    // The choice goes by the connection given, then the shown view's, then the browse panel's, and
    // otherwise falls to index 0. "idle" is not among the choices, so naming or showing it gives
    // 0. The rows with the browse panel come last because the panel keeps "line" from then on; in
    // the final row the shown "plant" wins over it and gives 0.
    Case cases[] = {
        {"given", std::nullopt, std::nullopt, std::string("line"), 1},
        {"given, not connected", std::nullopt, std::nullopt, std::string("idle"), 0},
        {"none given, none shown", std::nullopt, std::nullopt, std::nullopt, 0},
        {"the shown view's", line_trace, std::nullopt, std::nullopt, 1},
        {"the shown view's, not connected", idle_trace, std::nullopt, std::nullopt, 0},
        {"the browse panel's", std::nullopt, std::string("line"), std::nullopt, 1},
        {"the shown view's before the browse panel's", ViewKey(ViewKey::Trace{"plant"}), std::string("line"), std::nullopt, 0},
    };
    // The host context keeps a pointer to this key, so it is declared outside the loop and
    // outlives the frames that read it.
    halvex::TabKey tab;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a row that shows no view would still see the tab of the row before
        // it.
        run.host.ctx.active_tab = nullptr;
        if (c.shown) {
            tab = opc_ui::proto::tab_key(*c.shown);
            run.host.ctx.active_tab = &tab;
            run.perform({action::OpenView{*c.shown}}, "line");
        }
        if (c.browsed) run.perform({action::BrowseConnection{*c.browsed}}, "line");
        run.perform({action::OpenGoToDialog{c.conn}}, "line");
        ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
        // get_if gives null when another kind of dialog is pending, which the next line turns into
        // a failure.
        const auto* dialog = std::get_if<opc_ui::dialogs::GoToDialog>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->choices.size(), 2u);
        EXPECT_EQ(dialog->choices[0].id, "plant");
        EXPECT_EQ(dialog->choices[1].id, "line");
        EXPECT_EQ(dialog->selected, c.selected);
        EXPECT_TRUE(dialog->node.empty());
        EXPECT_TRUE(dialog->first_frame);
    }
}

}  // namespace
