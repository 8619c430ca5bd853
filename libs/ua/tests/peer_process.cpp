#include "peer_process.hpp"

#include <hvx_test/source_tree.hpp>

#include <cstdlib>
#include <filesystem>

namespace ua_test {

std::string peers_dir() {
    const std::filesystem::path dir = hvx_test::source_path("tests/peers");
    if (!std::filesystem::exists(dir / "node_modules" / "node-opcua")) return {};
    return dir.string();
}

std::string use_peer_packages() {
    std::string dir = peers_dir();
    if (!dir.empty()) setenv("NODE_PATH", (dir + "/node_modules").c_str(), 1);
    return dir;
}

std::string ua_peer_script(std::string_view name) {
    return (hvx_test::source_path("libs/ua/tests/peers") / name).string();
}

}  // namespace ua_test
