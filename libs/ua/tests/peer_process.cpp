#include "peer_process.hpp"

#include <filesystem>

namespace ua_test {

std::string peers_dir() {
    const std::filesystem::path dir = HVX_PEERS_DIR;
    if (!std::filesystem::exists(dir / "node_modules" / "node-opcua")) return {};
    return dir.string();
}

}  // namespace ua_test
