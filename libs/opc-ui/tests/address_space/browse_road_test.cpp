// The Browse section's road on the bench simulator, through the plug-in's slot as the shell calls
// it: the first draw expands and browses the Objects folder, a click expands the Plant folder and
// then Dosing, a search finds the chlorine residual among the browsed nodes, and a click on the hit
// opens its node page. Before the session is up the panel says so; a connection that has no row
// gets the note that asks to pick one. On a node-opcua server that adds a node after the first
// Browse, the section's refresh shows it.
#include "peer_process.hpp"
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/address_space/address_space.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/source_tree.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

namespace {

using opc_core::NodeId;

struct BrowseRoad {
    opc_ui_test::PluginRun run;
    std::string conn = "uasim";

    // One frame of the application: the plug-in's tick, then the Browse section.
    void frame() {
        run.harness.frame([&](tessel_ui::Ui& ui) {
            run.plugin->tick(run.host.ctx, ui.ctx());
            run.plugin->browse_panel(run.host.ctx, conn, ui);
        });
    }
    bool until(const std::function<bool()>& done) {
        return opc_ui_test::frames_until(*run.plugin, [this] { frame(); }, done);
    }
    bool shows(std::string_view id) const { return run.harness.item(id).has_value(); }
    [[nodiscard]] bool click(std::string_view id) { return run.harness.click_item(id, [this] { frame(); }); }
    std::string screen() const {
        std::string out;
        for (const auto& line : run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) out += line + "\n";
        return out;
    }
    // Whether a line holds `text` (blanks paint nothing, so they are not compared).
    bool reads(std::string_view text) const {
        const std::string wanted = opc_ui_test::squeezed(text);
        const auto lines = run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
        return std::ranges::any_of(lines, [&](const std::string& l) {
            return opc_ui_test::squeezed(l).find(wanted) != std::string::npos;
        });
    }
    bool expanded(const NodeId& node) const { return opc_ui_test::PluginProbe::browse_panel(*run.plugin).tree.contains(std::pair(conn, node)); }
    std::size_t browse_requests() const {
        return std::size_t(std::ranges::count_if(run.host.requests, [](const halvex::PluginRequest& r) {
            return std::holds_alternative<halvex::request::BrowseConnection>(r);
        }));
    }
};

TEST(PanelsBrowseRoad, ExpandSearchAndOpenANodeOnTheBench) {
    BrowseRoad road;
    road.run.build(road.run.options());
    ASSERT_TRUE(road.until([&] { return opc_ui_test::PluginProbe::live(*road.run.plugin).bench_url.has_value(); }));

    // Not connected yet: the browsed connection is set all the same, and the panel says why it is empty.
    road.frame();
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*road.run.plugin).conn, "uasim");
    EXPECT_TRUE(road.expanded(opc_ui::address_space::objects_folder()));
    EXPECT_EQ(road.browse_requests(), 0u) << "the panel drops the request to browse what it already shows";
    EXPECT_TRUE(road.reads("Browsing needs an active session.")) << road.screen();

    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*road.run.plugin, "uasim"));
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=2;s=Plant"); })) << road.screen();
    EXPECT_TRUE(road.shows("space:i=85"));
    EXPECT_FALSE(road.shows("space:ns=2;s=Dosing")) << "Plant is not expanded yet";

    ASSERT_TRUE(road.click("space:ns=2;s=Plant"));
    EXPECT_TRUE(road.expanded(NodeId{2, std::string("Plant")}));
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=2;s=Dosing"); })) << road.screen();
    ASSERT_TRUE(road.click("space:ns=2;s=Dosing"));
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=2;s=Dosing.ChlorineResidual"); })) << road.screen();
    EXPECT_FALSE(road.reads("matches")) << "the tree, no search";

    // The search field: the typed text takes effect from the next frame on.
    ASSERT_TRUE(road.click(opc_ui::address_space::search_hint));
    road.run.harness.type_text("CHLORINE");
    ASSERT_TRUE(road.until([&] { return road.reads("matches") && road.shows("space:ns=2;s=Dosing.ChlorineResidual"); }))
        << road.screen();
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*road.run.plugin).filter, "CHLORINE");
    EXPECT_FALSE(road.shows("space:ns=2;s=Dosing")) << "the search lists the hits alone";
    EXPECT_TRUE(road.reads("Search the server")) << road.screen();

    ASSERT_TRUE(road.click("space:ns=2;s=Dosing.ChlorineResidual"));
    const opc_ui::state::ViewKey* active = opc_ui::state::active_key(opc_ui_test::PluginProbe::pages(*road.run.plugin).views);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(*active, opc_ui::state::ViewKey(opc_ui::state::ViewKey::Node{"uasim", "ns=2;s=Dosing.ChlorineResidual"}));
    EXPECT_TRUE(std::ranges::any_of(road.run.host.requests, [](const halvex::PluginRequest& r) {
        return std::holds_alternative<halvex::OpenTab>(r);
    })) << "the node page's tab opens";
}

TEST(PanelsBrowseRoad, RefreshShowsANodeTheServerAddedSinceTheFirstBrowse) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    BrowseRoad road;
    road.conn = "peer";
    std::uint16_t port = 0;
    const auto server = ua_test::start_listening(
        {"node", hvx_test::source_path("libs/opc-ui/tests/peers/growing_server.js").string(), "0", (road.run.dir / "peer").string()},
        port);
    ASSERT_NE(port, 0) << "the server did not start";
    hvx_test::write_text(road.run.dir / "opcua" / "workspace.json",
                         opc_ui::store::workspace_text({"Lab"}, {opc_ui_test::peer_profile(port)}));
    road.run.build(road.run.options());
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*road.run.plugin, "peer"));
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=1;s=Plant"); })) << road.screen();
    ASSERT_TRUE(road.click("space:ns=1;s=Plant"));
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=1;s=Plant.Level"); })) << road.screen();

    server->signal(SIGUSR1);
    ASSERT_EQ(server->wait_line("added", 10'000), "added");
    road.frame();
    EXPECT_FALSE(road.shows("space:ns=1;s=Plant.Added")) << "the tree shows what the server said when it was browsed";
    road.run.plugin->run_command(road.run.host.ctx, "space-refresh:peer");
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=1;s=Plant.Added"); })) << road.screen();
    EXPECT_TRUE(road.shows("space:ns=1;s=Plant.Level"));
}

// A long session answers far more requests than the engine's results store keeps: each answer the
// window used leaves room, so the store stays within its 1,000 and the panel shows what it showed.
TEST(PanelsBrowseRoad, ManyRefreshesKeepTheResultsStoreWithinItsBound) {
    BrowseRoad road;
    road.run.build(road.run.options());
    ASSERT_TRUE(road.run.bench_connected());
    ASSERT_TRUE(road.until([&] { return road.shows("space:ns=2;s=Plant"); })) << road.screen();
    // Each node opened, and a child that its Browse brings.
    const std::pair<const char*, const char*> opened[] = {
        {"Plant", "Dosing"}, {"Dosing", "Dosing.ChlorineResidual"}, {"Intake", "Intake.P101"},
        {"Filtration", "Filtration.F201"}, {"Storage", "Storage.T301"},
    };
    for (const auto& [node, child] : opened) {
        ASSERT_TRUE(road.click(std::string("space:ns=2;s=") + node)) << node;
        ASSERT_TRUE(road.until([&] { return road.shows(std::string("space:ns=2;s=") + child); })) << road.screen();
    }
    opc_ui::live::LiveLink& live = opc_ui_test::PluginProbe::live(*road.run.plugin);
    const auto* entry = live.entry("uasim");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(road.until([&] {
        return entry->setup == opc_ui::live::SetupState::Done && entry->browse_requests.empty();
    }));
    road.run.plugin->run_command(road.run.host.ctx, "search-server:uasim");
    opc_ui_test::PluginProbe::queue(*road.run.plugin, opc_ui::action::AlarmAction{opc_ui::action::AlarmAction::Refresh{"uasim"}});
    ASSERT_TRUE(road.until([&] {
        return entry->search_walk && entry->search_walk->state != opc_ui::live::SearchState::Running &&
               entry->pending_actions.empty();
    }));
    const std::string shown = road.screen();

    // Each refresh browses every open node again (the Objects folder and the five above), once the
    // answers to the last one are in.
    const std::size_t open = opc_ui::address_space::browse_nodes_of(opc_ui_test::PluginProbe::browse_panel(*road.run.plugin).tree, "uasim").size();
    ASSERT_EQ(open, std::size(opened) + 1);
    for (std::size_t browses = 0; browses <= 1'100; browses += open) {
        road.run.plugin->run_command(road.run.host.ctx, "space-refresh:uasim");
        ASSERT_TRUE(road.until([&] { return entry->browse_requests.empty(); })) << browses;
    }
    const auto [stored, waiting] = live.shared->read([](const opc_engine::engine::shared::State& s) {
        const auto untaken = std::ranges::count_if(s.results, [](const auto& r) { return !r.second.taken; });
        return std::pair(s.results.size(), untaken);
    });
    EXPECT_LE(stored, 1'000u);
    EXPECT_EQ(waiting, 0) << "every answer the window used was taken";
    EXPECT_EQ(road.screen(), shown);
}

TEST(PanelsBrowseRoad, AConnectionWithoutARowAsksToPickOne) {
    BrowseRoad road;
    road.conn = "no-such-server";
    road.run.build(road.run.options());
    road.frame();
    EXPECT_TRUE(road.reads("Pick a server in the explorer")) << road.screen();
    EXPECT_EQ(opc_ui_test::PluginProbe::browse_panel(*road.run.plugin).conn, "no-such-server") << "it becomes the browsed connection all the same";
    EXPECT_FALSE(road.run.harness.item(opc_ui::address_space::search_hint)) << "no search field without a session";
}

}  // namespace
