// A node script of tests/peers run as a child process (hvx_test::ChildProcess), and where the
// scripts are.
#pragma once

#include <hvx_test/child_process.hpp>

#include <string>

namespace ua_test {

using hvx_test::exit_grace_ms;
using hvx_test::start_listening;
using PeerProcess = hvx_test::ChildProcess;

// tests/peers, or empty when its packages are not installed.
std::string peers_dir();

}  // namespace ua_test
