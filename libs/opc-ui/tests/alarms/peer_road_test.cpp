// Alarms from a server that is not ours: a saved profile connects to node-opcua's server with an
// ExclusiveLimitAlarm on its tank, the session's setup subscribes to the Server object's events, and
// when the tank's level passes the alarm's high limit, the alarm and the event reach the rows the
// alarms view draws.
#include "plugin_run.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include "peer_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

namespace {

using opc_ui_test::PluginRun;

const opc_ui::live::AlarmsSnapshot* peer_alarms(const PluginRun& run) {
    const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer");
    return row && row->alarms ? row->alarms.get() : nullptr;
}

TEST(AlarmPeerRoad, AnAlarmOfNodeOpcuaReachesTheAlarmRows) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    PluginRun run;
    std::uint16_t port = 0;
    const auto server = ua_test::start_listening(
        {"node", ua_test::ua_peer_script("subscription_server.js"), "0", (run.dir / "peer").string()}, port);
    ASSERT_NE(port, 0) << "the server did not start";

    hvx_test::write_text(run.dir / "opcua" / "workspace.json",
                         opc_ui::store::workspace_text({"Lab"}, {opc_ui_test::peer_profile(port)}));
    run.build(run.options());
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer"));

    ASSERT_TRUE(run.frames_until([&] {
        const auto* a = peer_alarms(run);
        return a && a->subscription && opc_ui_test::PluginProbe::live(*run.plugin).entry("peer")->event_subscription;
    })) << "the session's setup made the event subscription";
    EXPECT_EQ(peer_alarms(run)->subscription->notifier_label, "Server");
    EXPECT_TRUE(peer_alarms(run)->conditions.empty()) << "the tank is within its limits";

    server->signal(SIGUSR1);
    ASSERT_EQ(server->wait_line("alarm", 30'000), "alarm 1");
    ASSERT_TRUE(run.frames_until([&] {
        const auto* a = peer_alarms(run);
        return a && !a->conditions.empty();
    })) << "the active alarm arrives as a condition row";
    const auto& condition = peer_alarms(run)->conditions.front();
    // node-opcua names the source by its browse name with the namespace, and leaves the condition's name unset.
    EXPECT_EQ(condition.source_name, "1:Tank");
    EXPECT_EQ(condition.source_node, "ns=1;s=Tank");
    EXPECT_GE(opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer")->unacked_conditions, 1u);

    const auto& events = peer_alarms(run)->events;
    EXPECT_TRUE(std::ranges::any_of(events, [](const auto& e) { return e->source_name == "1:Tank"; }))
        << "the plain event and the alarm's own event are in the log";
    run.plugin->shutdown();
}

}  // namespace
