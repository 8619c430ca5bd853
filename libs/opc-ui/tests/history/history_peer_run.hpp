// The real plug-in connected to node-opcua's historizing server (tests/peers/history_server.js), its
// namespace index found, and the connection's history page the shell's current tab.
#pragma once

#include "plugin_run.hpp"

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include "peer_process.hpp"

#include <hvx_test/source_tree.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace opc_ui_test {

// Brings a history test to the point where it can ask the server for values. connect_peer starts
// the server, writes a workspace whose one profile carries the port that was reported, and builds
// the plug-in after that, so the profile is there to connect to. It then runs frames until the
// namespace list has arrived. Its assertions return from connect_peer alone, so a test checks
// HasFatalFailure before it goes on to use ns or form().
struct HistoryPeerRun : PluginRun {
    std::unique_ptr<ua_test::PeerProcess> server;
    std::uint16_t ns = 0;  // of "urn:halvex:peer:history"
    halvex::TabKey page;

    // The history page of `connection` is the shell's current tab.
    void show_page(const std::string& connection) {
        page = opc_ui::proto::tab_key(opc_ui::state::ViewKey(opc_ui::state::ViewKey::History{connection}));
        // The shell gets a pointer to the member, not a copy, so a second call switches the tab in
        // place and the run must outlive the host's use of it.
        host.ctx.active_tab = &page;
    }
    void connect_peer() {
        std::uint16_t port = 0;
        server = ua_test::start_listening(
            {"node", hvx_test::source_path("libs/opc-ui/tests/peers/history_server.js").string(), "0", (dir / "peer").string()}, port);
        ASSERT_NE(port, 0) << "the server did not start";
        hvx_test::write_text(dir / "opcua" / "workspace.json",
                             opc_ui::store::workspace_text({"Lab"}, {peer_profile(port)}));
        build(options());
        ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*plugin, "peer"));
        ASSERT_TRUE(frames_until([&] {
            const auto* row = opc_ui_test::PluginProbe::snapshot(*plugin).connection("peer");
            if (!row || !row->is_connected || !row->namespaces) return false;
            const auto found = std::ranges::find(*row->namespaces, "urn:halvex:peer:history");
            // Set on a miss too, where it equals the list's size. The wait ends well only on a
            // hit, so after a pass ns is a real index.
            ns = static_cast<std::uint16_t>(found - row->namespaces->begin());
            return found != row->namespaces->end();
        })) << "the session and its namespaces";
        show_page("peer");
    }
    opc_ui::history::HistoryForm& form(const std::string& connection = "peer") {
        return opc_ui::history::history_form(opc_ui_test::PluginProbe::history(*plugin).histories, connection);
    }
};

}  // namespace opc_ui_test
