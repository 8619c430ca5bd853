// A node script of tests/peers run as a child process (hvx_test::ChildProcess), and where the
// scripts are.
#pragma once

#include <hvx_test/child_process.hpp>

#include <string>
#include <string_view>

namespace ua_test {

using hvx_test::exit_grace_ms;
using hvx_test::start_listening;
using PeerProcess = hvx_test::ChildProcess;

// tests/peers, or empty when its packages are not installed.
std::string peers_dir();

// peers_dir(), made where node looks for the packages of scripts kept elsewhere (libs/*/tests/peers);
// empty, and nothing set, when its packages are not installed.
std::string use_peer_packages();

// The script `name` of libs/ua/tests/peers.
std::string ua_peer_script(std::string_view name);

}  // namespace ua_test
