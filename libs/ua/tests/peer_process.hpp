// A node script of tests/peers run as a child process (hvx_test::ChildProcess), where the scripts
// are, and the start of a server script that says which port it listens on.
#pragma once

#include <hvx_test/child_process.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ua_test {

using hvx_test::exit_grace_ms;
using PeerProcess = hvx_test::ChildProcess;

// tests/peers, or empty when its packages are not installed.
std::string peers_dir();

// Runs a server script whose `command` names `port` (0: any free port) and waits up to
// `timeout_ms` for its line "ready <port>"; `port` becomes the port it listens on. A server that
// does not say so, or listens elsewhere than on the port it was given, fails the test.
std::unique_ptr<PeerProcess> start_listening(std::vector<std::string> command, std::uint16_t& port,
                                             int timeout_ms = 90'000);

}  // namespace ua_test
