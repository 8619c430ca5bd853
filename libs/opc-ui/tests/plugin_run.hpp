// The real plug-in as the program builds it, on a temporary configuration folder with the bench
// simulator on any free port, and the frames of the headless harness that drive it.
#pragma once

#include "frames_until.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace opc_ui_test {

using namespace std::chrono_literals;

// A saved anonymous profile "peer" of a node-opcua server on loopback, without security, its
// endpoint at "/peer" as the peer scripts serve it.
inline opc_ui::store::Profile peer_profile(std::uint16_t port) {
    opc_ui::store::Profile peer;
    peer.id = "peer";
    peer.name = "Peer server";
    peer.site = "Lab";
    peer.url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    peer.policy = "None";
    peer.mode = opc_ui::store::SecurityMode::None;
    return peer;
}

// The plug-in as the program builds it, with its folders in `dir` and the bench on any free port.
struct PluginRun {
    hvx_test::TempDir dir;
    std::map<std::string, std::string> env{{"OPC_UI_SIM_PORT", "0"}};
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture host;
    std::unique_ptr<opc_ui::plugin::OpcPlugin> plugin;

    halvex::HostFolders folders() const {
        return halvex::HostFolders{halvex::HostFolders::App{dir.path(), dir.path()}, dir.path(), dir.path()};
    }
    opc_ui::plugin::PluginOptions options() const {
        opc_ui::plugin::PluginOptions o;
        o.env = [vars = env](const char* name) -> std::optional<std::string> {
            const auto it = vars.find(name);
            return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        return o;
    }
    void build(opc_ui::plugin::PluginOptions o) { plugin = std::make_unique<opc_ui::plugin::OpcPlugin>(folders(), std::move(o)); }
    void tick() {
        harness.frame_raw([&](tessel_ui::Context& ctx) { plugin->tick(host.ctx, ctx); });
    }
    // Ticks until `done` (opc_ui_test::frames_until).
    bool frames_until(const std::function<bool()>& done) {
        return opc_ui_test::frames_until(*plugin, [this] { tick(); }, done);
    }
    // Waits for the bench to report its address, connects it and waits until its session is up.
    bool bench_connected() {
        if (!frames_until([&] { return opc_ui_test::PluginProbe::live(*plugin).bench_url.has_value(); })) return false;
        tick();
        if (!opc_ui_test::PluginProbe::connect(*plugin, "uasim")) return false;
        return frames_until([&] {
            const auto* row = opc_ui_test::PluginProbe::snapshot(*plugin).connection("uasim");
            return row && row->is_connected;
        });
    }
    // Waits until the bench's namespace table, read after the session comes up, names the
    // simulator's own namespace: what parses an nsu= or ns=2 address.
    bool bench_namespaces_known() {
        return frames_until([&] {
            const auto* row = opc_ui_test::PluginProbe::snapshot(*plugin).connection("uasim");
            return row && row->namespaces && row->namespaces->size() > 2;
        });
    }
    const halvex::ConnectionSummary* summary(std::string_view id) {
        summaries = plugin->connections();
        const auto it = std::find_if(summaries.begin(), summaries.end(), [&](const auto& s) { return s.id == id; });
        return it == summaries.end() ? nullptr : &*it;
    }
    // The connection's subscription called `name` in the current snapshot (the bench's preset
    // subscriptions are listed too); null while there is none.
    const opc_ui::items::SubscriptionRow* subscription_named(std::string_view conn, std::string_view name) {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*plugin).connection(conn);
        if (!row) return nullptr;
        const auto it = std::find_if(row->subscriptions.begin(), row->subscriptions.end(),
                                     [&](const auto& s) { return s.name == name; });
        return it == row->subscriptions.end() ? nullptr : &*it;
    }
    std::vector<halvex::ConnectionSummary> summaries;
};

}  // namespace opc_ui_test
