#include "peer_process.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace ua_test {

std::string peers_dir() {
    const std::filesystem::path dir = HVX_PEERS_DIR;
    if (!std::filesystem::exists(dir / "node_modules" / "node-opcua")) return {};
    return dir.string();
}

std::unique_ptr<PeerProcess> start_listening(std::vector<std::string> command, std::uint16_t& port, int timeout_ms) {
    auto peer = std::make_unique<PeerProcess>(std::move(command));
    const std::string line = peer->wait_line("ready", timeout_ms);
    const std::uint16_t listening = hvx_test::ready_port(line);
    EXPECT_NE(listening, 0) << "the server's ready line: \"" << line << "\"";
    if (port == 0) port = listening;
    EXPECT_EQ(listening, port);
    return peer;
}

}  // namespace ua_test
