#include "peer_process.hpp"

#include <cstdlib>
#include <filesystem>

namespace ua_test {

std::string peers_dir() {
    const std::filesystem::path dir = HVX_PEERS_DIR;
    if (!std::filesystem::exists(dir / "node_modules" / "node-opcua")) return {};
    return dir.string();
}

std::string use_peer_packages() {
    std::string dir = peers_dir();
    if (!dir.empty()) setenv("NODE_PATH", (dir + "/node_modules").c_str(), 1);
    return dir;
}

}  // namespace ua_test
