// An engine road whose peer is node-opcua's session server of tests/peers, on any free port;
// skipped when tests/peers is not installed.
#pragma once

#include "engine_road.hpp"

#include "peer_process.hpp"

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace opc_engine_test {

class PeerRoad : public EngineRoad {
protected:
    void SetUp() override {
        peers_ = ua_test::peers_dir();
        if (peers_.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
        start();
    }
    // `mode` is the script's optional last argument ("empty-browse-next").
    std::unique_ptr<ua_test::PeerProcess> start_server(const std::string& mode = "") {
        return start_server_in(work_.path(), mode);
    }
    // A server whose own certificate lives under `root`: another root, another certificate. The first
    // start takes any free port, every later one the same port.
    std::unique_ptr<ua_test::PeerProcess> start_server_in(const std::filesystem::path& root, const std::string& mode = "") {
        std::vector<std::string> command{"node", "--security-revert=CVE-2023-46809", peers_ + "/opcua_session_server.js",
                                         std::to_string(port_), root.string(), "gr33n-Lantern"};
        if (!mode.empty()) command.push_back(mode);
        return ua_test::start_listening(std::move(command), port_);
    }
    // A restart of the server on its port with its certificate under `root`, in an order that
    // leaves the client no moment in which the port is closed: the old server stops listening
    // and keeps its connections, the new one starts, however long that takes, and only then does
    // the old one end and drop them. The client's reconnect finds the new server at once.
    std::unique_ptr<ua_test::PeerProcess> restart_server(std::unique_ptr<ua_test::PeerProcess> old,
                                                         const std::filesystem::path& root) {
        old->signal(SIGHUP);
        EXPECT_EQ(old->wait_line("suspended", 30'000), "suspended");
        auto next = start_server_in(root);
        old.reset();
        return next;
    }
    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_) + "/peer"; }

    std::string peers_;
    hvx_test::TempDir work_;
    std::uint16_t port_ = 0;  // the server's, once it was started
};

}  // namespace opc_engine_test
