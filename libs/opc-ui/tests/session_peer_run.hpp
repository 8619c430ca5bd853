// node-opcua's session server (tests/peers/opcua_session_server.js) as the saved anonymous profile
// "peer" of the real plug-in, connected, with the index of the server's own namespace.
#pragma once

#include "peer_process.hpp"
#include "plugin_run.hpp"

#include <opc_ui/store/store.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace opc_ui_test {

struct SessionPeerRun : PluginRun {
    std::unique_ptr<ua_test::PeerProcess> server;
    std::uint16_t ns = 0;  // of "urn:halvex:peer:session"

    // Starts the server, builds the plug-in with the profile and connects it; a failed assertion
    // on the way fails the test (check HasFatalFailure).
    void connect_peer() {
        const std::string peers = ua_test::peers_dir();
        std::uint16_t port = 0;
        server = ua_test::start_listening({"node", "--security-revert=CVE-2023-46809", peers + "/opcua_session_server.js",
                                           "0", (dir / "peer").string(), "gr33n-Lantern"},
                                          port);
        ASSERT_NE(port, 0) << "the session server did not start";
        hvx_test::write_text(dir / "opcua" / "workspace.json",
                             opc_ui::store::workspace_text({"Lab"}, {peer_profile(port)}));
        build(options());
        ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*plugin, "peer"));
        ASSERT_TRUE(frames_until([&] {
            const auto* row = opc_ui_test::PluginProbe::snapshot(*plugin).connection("peer");
            if (!row || !row->is_connected || !row->namespaces) return false;
            const auto at = std::find(row->namespaces->begin(), row->namespaces->end(), "urn:halvex:peer:session");
            ns = static_cast<std::uint16_t>(at - row->namespaces->begin());
            return at != row->namespaces->end();
        })) << "the session and its namespaces";
    }
};

}  // namespace opc_ui_test
