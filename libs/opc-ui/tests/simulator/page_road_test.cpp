// The bench simulator panel on the real plug-in and its bench: a fault switch flipped on the panel
// is queued, carried out by the plug-in, and seen on the wire by node-opcua's own client; the
// variable grid then shows the faulted value; the header names the bench user while its password
// is drawn nowhere and reaches the clipboard only when "Copy password" is pressed.
#include "peer_process.hpp"
#include "plugin_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/simulator/page.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui_testing/painted.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace bench_view = opc_ui::simulator;

// node-opcua's client reads F-201's turbidity anonymously and prints its status code's name.
constexpr const char* read_turbidity = R"js(
const { OPCUAClient, AttributeIds, MessageSecurityMode, SecurityPolicy } = require("node-opcua");
(async () => {
    const client = OPCUAClient.create({ securityMode: MessageSecurityMode.None, securityPolicy: SecurityPolicy.None,
        endpointMustExist: false, connectionStrategy: { maxRetry: 0 } });
    await client.connect(process.argv[1]);
    const session = await client.createSession();
    const v = await session.read({ nodeId: "ns=2;s=Filtration.F201.Turbidity", attributeId: AttributeIds.Value });
    process.stdout.write(JSON.stringify({ status: v.statusCode.name }) + "\n");
    await session.close();
    await client.disconnect();
})().catch((err) => { process.stdout.write(JSON.stringify({ error: String(err) }) + "\n"); process.exit(1); });
)js";

std::string node_read_turbidity(const std::string& url) {
    ua_test::PeerProcess peer({"node", "-e", read_turbidity, url});
    const std::string line = peer.wait_line("{", 60'000);
    peer.wait(line.empty() ? 0 : ua_test::exit_grace_ms);
    return line;
}

struct BenchPanel {
    opc_ui_test::PluginRun run;
    std::vector<opc_ui::action::UiAction> actions;
    std::string user;
    halvex::TabKey tab;

    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        bench_view::simulator_panel(ui, {&opc_ui_test::PluginProbe::snapshot(*run.plugin), &actions, user}, "uasim");
    };
    void draw() {
        run.harness.frame(body);
        run.harness.frame(body);
    }
    std::string screen() const { return opc_ui_test::screen_text(run.harness); }
    void hand_over() {
        for (auto& a : actions) opc_ui_test::PluginProbe::queue(*run.plugin, std::move(a));
        actions.clear();
    }
    const opc_ui::live::BenchSignal* turbidity() const {
        const auto& b = opc_ui_test::PluginProbe::snapshot(*run.plugin).bench;
        if (!b || !b->signals) return nullptr;
        for (const auto& s : *b->signals)
            if (s.node.find("Filtration.F201.Turbidity") != std::string::npos) return &s;
        return nullptr;
    }
    // Starts the plug-in with its bench and shows the simulator view, so that its rows are read.
    bool start() {
        run.build(run.options());
        // The bench serves its plant once a client comes: the plug-in's own session is that client.
        if (!run.bench_connected() || !run.frames_until([&] { return opc_ui_test::PluginProbe::snapshot(*run.plugin).bench.has_value(); })) return false;
        user = std::string(opc_ui_test::PluginProbe::bench_user_name(*run.plugin));
        tab = opc_ui::proto::tab_key(opc_ui::state::ViewKey{opc_ui::state::ViewKey::Simulator{"uasim"}});
        run.host.ctx.active_tab = &tab;  // the shell shows the simulator's page
        return run.frames_until([&] { return turbidity() != nullptr; });
    }
};

TEST(BenchPanelRoad, ASwitchReachesTheWireAndTheGridShowsTheFault) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers";
    BenchPanel p;
    ASSERT_TRUE(p.start());
    const std::string url = *opc_ui_test::PluginProbe::live(*p.run.plugin).bench_url;
    EXPECT_EQ(node_read_turbidity(url), R"({"status":"Good"})");

    p.draw();
    p.run.harness.click(p.run.harness.rect(bench_view::fault_rows[0].title).centre(), p.body);
    ASSERT_EQ(p.actions.size(), 1u);
    const auto* set = std::get_if<opc_ui::action::SetSimFault>(&p.actions[0]);
    ASSERT_TRUE(set && set->fault == 0 && set->on) << "sensor-failure switched on";
    p.hand_over();
    ASSERT_TRUE(p.run.frames_until([&] {
        const auto* t = p.turbidity();
        const auto& bench = *opc_ui_test::PluginProbe::snapshot(*p.run.plugin).bench;
        // The supervisor acknowledges the switch after the server already serves the fault: the
        // panel reads "restarting" until then.
        return (bench.faults & 1u) != 0 && !bench.restarting && t && (t->status & 0x8000'0000u) != 0;
    }));
    EXPECT_EQ(node_read_turbidity(url), R"({"status":"BadSensorFailure"})");

    p.draw();
    const std::string screen = p.screen();
    EXPECT_NE(screen.find(opc_ui_test::squeezed("1 fault on")), std::string::npos) << screen;
    EXPECT_TRUE(tessel_ui::testing::painted_in(p.run.harness, p.run.harness.ctx().colours().bad, {{0, 0}, {3, 800}}))
        << "the Bad value's row has its red stripe";
}

TEST(BenchPanelRoad, ThePasswordIsDrawnNowhereAndCopiedOnlyOnAsk) {
    BenchPanel p;
    ASSERT_TRUE(p.start());
    ASSERT_FALSE(p.user.empty());
    p.draw();
    const std::string screen = p.screen();
    EXPECT_NE(screen.find(opc_ui_test::squeezed("Anonymous and " + p.user)), std::string::npos) << screen;
    EXPECT_TRUE(p.actions.empty());

    ImGui::SetClipboardText("");
    p.run.harness.click(p.run.harness.rect("Copy password").centre(), p.body);
    ASSERT_EQ(p.actions.size(), 1u);
    p.hand_over();
    p.run.tick();
    const std::string password = ImGui::GetClipboardText() ? ImGui::GetClipboardText() : "";
    ASSERT_FALSE(password.empty()) << "the press put the bench password on the clipboard";
    EXPECT_NE(password, p.user);
    EXPECT_EQ(screen.find(password), std::string::npos) << "the password was never drawn";
    for (const auto& r : p.run.host.requests)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) {
            EXPECT_EQ(t->title, "Bench password copied");
            EXPECT_EQ(t->body.find(password), std::string::npos) << "the toast does not show it";
        }
}

}  // namespace
