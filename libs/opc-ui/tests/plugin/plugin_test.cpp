// The real plug-in, built on a temporary configuration folder with the bench simulator on any free
// port: what the explorer and the banner show while the bench starts and once it is attached, a
// saved profile connecting to node-opcua's server, and a run whose engine did not start.
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_ui/store/store.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include "peer_process.hpp"
#include "plugin_run.hpp"
#include "saved_connections_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

namespace engine = opc_engine::engine;
using namespace std::chrono_literals;

using opc_ui_test::PluginRun;

// Drives whole plug-ins frame by frame through PluginRun and reads the effects through PluginProbe
// and the connection summaries the host is given. The engine is real with the bench, replaced by a
// starter that fails, or real with a connection task that waits so the test can set the states
// itself; the last test talks to a separate server process. Engine results arrive between frames,
// so the tests wait with frames_until before they check them. Workspace files are written before
// build(), which loads them, and shutdown() is the last step of a full run.
TEST(OpcPlugin, AFreshStartShowsTheBannerThenTheAttachedBenchInTheExplorer) {
    PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).engine);
    // Read before the first tick: the banner is there as soon as the plug-in is built.
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).banner, "Starting the bench simulator...");
    EXPECT_EQ(run.summary("uasim"), nullptr) << "no row before the bench has an address";
    EXPECT_EQ(opc_ui_test::PluginProbe::connect(*run.plugin, "uasim").error(), "The bench simulator is not up.");

    // Waits on the engine's shared state and not on the snapshot, which may be a frame behind;
    // hence the extra tick before the banner is checked.
    ASSERT_TRUE(run.frames_until([&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([](const engine::shared::State& s) { return s.simulator.has_value(); });
    })) << "the engine mirrors the attached bench";
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).start_error);
    ASSERT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).bench_url);
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).bench_url->starts_with("opc.tcp://127.0.0.1:")) << *opc_ui_test::PluginProbe::live(*run.plugin).bench_url;
    // The bench took a free port, so its address must not end in port 4841.
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).bench_url->ends_with(":4841/halvex"));
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).attached_control, opc_ui_test::PluginProbe::live(*run.plugin).bench_control);
    run.tick();
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).banner, std::nullopt) << "the banner goes once the bench is up";
    const halvex::ConnectionSummary* bench = run.summary("uasim");
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->name, "OPC UA simulator");
    EXPECT_EQ(bench->site, "bench") << "the explorer files it under its own site while no project site is named so";
    EXPECT_EQ(bench->kind, halvex::ProtocolKind::OpcUa);
    // Being up is not being connected: the row appears with the bench's address, and the session
    // needs the connect below.
    EXPECT_EQ(bench->state, halvex::LinkState::NotConnected);
    EXPECT_TRUE(run.host.requests.empty()) << "no toast on a clean start";

    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "uasim"));
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        return row && row->is_connected;
    })) << "the bench connection logs in anonymously";
    // The connected bench is reported as Serving, while a connected saved profile is reported as
    // Connected.
    EXPECT_EQ(run.summary("uasim")->state, halvex::LinkState::Serving);
    run.plugin->shutdown();
}

TEST(OpcPlugin, WithoutAnEngineTheFramesStillRunAndConnectsAreRefused) {
    PluginRun run;
    auto o = run.options();
    // Stands in for the engine's start and fails at once; its text has to come back word for word
    // after "The engine did not start: ".
    o.starters.engine = [](engine::StartInputs) -> hvx_core::Result<engine::EngineHandle> {
        return hvx_core::fail("Resource temporarily unavailable");
    };
    run.build(std::move(o));
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).banner, "The engine did not start: Resource temporarily unavailable");
    // Without an engine no bench can come up, so the plug-in must not go on waiting for one.
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).bench_expected);
    // Several ticks, to show that the frames run without an engine and that none of them clears
    // the banner.
    for (int i = 0; i < 3; ++i) run.tick();
    // The missing engine is named as the reason, ahead of the bench that is not up either.
    EXPECT_EQ(opc_ui_test::PluginProbe::connect(*run.plugin, "uasim").error(), "The engine is not running.");
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).banner, "The engine did not start: Resource temporarily unavailable");
    EXPECT_EQ(run.summary("uasim"), nullptr);
    run.plugin->shutdown();
}

// Sets the connection's state by hand and connects again: in four live states nothing may be sent,
// and in the failed state one command goes out under the old id.
TEST(OpcPlugin, ConnectAgainKeepsTheEngineIdOfAFailedConnectionAndLeavesALiveOneAlone) {
    PluginRun run;
    opc_ui::store::Profile plant;
    plant.id = "plant";
    plant.name = "Plant";
    plant.url = "opc.tcp://127.0.0.1:4/plant";
    plant.policy = "None";
    plant.mode = opc_ui::store::SecurityMode::None;
    // A copy of plant, so the policy is the only setting that can cause its refusal.
    opc_ui::store::Profile typo = plant;
    typo.id = "typo";
    // Differs from the policy name Basic256Sha256 only in case; the spelling has to match exactly.
    typo.policy = "basic256sha256";
    hvx_test::write_text(run.dir / "opcua" / "workspace.json", opc_ui::store::workspace_text({}, {plant, typo}));
    auto o = run.options();
    o.starters.engine = [](engine::StartInputs inputs) {
        // Only the connection task is replaced. The engine still handles commands and keeps the
        // records, and the task does not compete with the states written below.
        inputs.tasks.connection = opc_ui_test::connection_that_waits;
        return engine::EngineHandle::start(std::move(inputs));
    };
    run.build(std::move(o));
    const auto& shared = opc_ui_test::PluginProbe::live(*run.plugin).shared;
    const auto records = [&] {
        return shared->read([](const engine::shared::State& s) { return s.connections.size(); });
    };
    const auto set_state = [&](engine::shared::ConnState state) {
        // Writes to the first record, so it may only be called once the wait for records() == 1
        // has passed.
        shared->write([&](engine::shared::State& s, std::uint64_t) { s.connections.front().state = state; });
    };

    EXPECT_EQ(opc_ui_test::PluginProbe::connect(*run.plugin, "typo").error(), "Halvex does not know the security policy basic256sha256.");
    EXPECT_EQ(opc_ui_test::PluginProbe::connect(*run.plugin, "nowhere").error(), "That connection is not saved.");
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "plant"));
    ASSERT_TRUE(run.frames_until([&] { return records() == 1; }));
    const opc_engine::ConnId first = opc_ui_test::PluginProbe::live(*run.plugin).live_entries.front().conn;
    // The two refused connects used up no engine id: the first accepted one gets 1.
    EXPECT_EQ(first.value, 1u);
    for (auto state : {engine::shared::ConnState::Connecting, engine::shared::ConnState::AwaitingTrust,
                       engine::shared::ConnState::Connected, engine::shared::ConnState::Reconnecting}) {
        set_state(state);
        // The revision goes up with each command sent, so an unchanged number after the connect
        // shows that none was.
        const std::uint64_t revision = opc_ui_test::PluginProbe::live(*run.plugin).ui_revision;
        ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "plant"));
        EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).ui_revision, revision) << "nothing is sent while the connection lives";
    }
    // Once: the engine may answer this connect by changing the record, which a second state set
    // here would race with.
    {
        set_state(engine::shared::ConnState::Failed);
        const std::uint64_t revision = opc_ui_test::PluginProbe::live(*run.plugin).ui_revision;
        ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "plant"));
        // Exactly one more than before, so a single command went out.
        EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).ui_revision, revision + 1) << "connected again";
        ASSERT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).live_entries.size(), 1u);
        // A new id would leave the failed record behind and add a second; with the same one there
        // is still one entry and one record.
        EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).live_entries.front().conn, first) << "the engine's id is kept";
        run.tick();
        EXPECT_EQ(records(), 1u) << "under the same id";
    }
    run.plugin->shutdown();
}

// Takes two logins through to a real server: the anonymous one connects at once, the user name one
// waits for its password and then stops at the certificate.
TEST(OpcPluginRoad, ASavedProfileConnectsToNodeOpcuaAndShowsConnected) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    PluginRun run;
    // The server is started with port 0 and chooses one itself; start_listening stores it here,
    // and a 0 that remains means it did not come up.
    std::uint16_t port = 0;
    const auto server = ua_test::start_listening({"node", "--security-revert=CVE-2023-46809",
                                                  peers + "/opcua_session_server.js", "0",
                                                  (run.dir / "peer").string(), "gr33n-Lantern"},
                                                 port);
    ASSERT_NE(port, 0) << "the session server did not start";

    const opc_ui::store::Profile peer = opc_ui_test::peer_profile(port);
    opc_ui::store::Profile operator_login = peer;
    operator_login.id = "peer-operator";
    operator_login.name = "Peer as operator";
    operator_login.login = opc_ui::store::UserName{"operator"};
    hvx_test::write_text(run.dir / "opcua" / "workspace.json",
                         opc_ui::store::workspace_text({"Lab"}, {peer, operator_login}));
    // The name holds the profile's id, "peer-operator", which is how the password is found for
    // that connection. It has to be stored before the connect asks for it.
    ASSERT_TRUE(run.host.secrets.write("opcua/peer-operator/password", hvx_core::Secret("gr33n-Lantern")));
    run.build(run.options());
    ASSERT_NE(run.summary("peer"), nullptr);
    EXPECT_EQ(run.summary("peer")->state, halvex::LinkState::NotConnected);
    EXPECT_EQ(run.summary("peer")->site, "Lab") << "shown as saved until the project has the site";
    // The project's site of that name takes the connection once the tick has seen the project.
    const std::vector<halvex::project::ProjectSite> sites{{"plant-lab", "LAB"}};
    run.host.ctx.sites = sites;
    run.tick();
    // "Lab" and "LAB" match despite their case, and the summary changes from the saved site's name
    // to the project site's id.
    EXPECT_EQ(run.summary("peer")->site, "plant-lab");

    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer")) << "an anonymous login connects at once";
    EXPECT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer")) << "a second connect while it is under way sends nothing";
    // The connect above only starts the work; the session shows in a later frame.
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer");
        return row && row->is_connected;
    })) << "the snapshot shows the session";
    const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer");
    EXPECT_EQ(row->state_tone, opc_ui::live::StateTone::Connected);
    EXPECT_EQ(run.summary("peer")->state, halvex::LinkState::Connected);
    EXPECT_TRUE(run.plugin->is_connected("peer"));

    // A user-name login waits for its password from the secret worker; the frame then sends the
    // connect. The password travels encrypted for the server's certificate, which nobody has
    // trusted yet: the connection stops there and asks for the review.
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer-operator"));
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer-operator")) << "asked again while its secret is read: nothing more";
    // Asked twice, queued once: the second request finds the first still waiting for its secret.
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.size(), 1u);
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer-operator");
        return row && row->state_tone == opc_ui::live::StateTone::Untrusted;
    })) << "the connect with the saved password reached the server";
    // The waiting entry is removed once the connect is sent, so a later frame cannot send it
    // again.
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.empty());
    EXPECT_EQ(run.summary("peer-operator")->state, halvex::LinkState::Failed) << "needs attention";
    // One entry for each login; the one that stopped at the certificate did not replace the
    // anonymous one.
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).live_entries.size(), 2u);
    EXPECT_TRUE(run.host.requests.empty()) << "no \"Could not connect\"";
    run.plugin->shutdown();
}

}  // namespace
