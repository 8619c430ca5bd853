// A node script of tests/peers run as a child process: started with its stdout on a pipe,
// read line by line, killed by its pid at the end or when it outstays a bounded wait. Its stderr
// is kept in memory and printed when the test that ran it has failed, so that a script that ended
// early says why.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ua_test {

// How long a script may take to end after its last answer before it is killed.
inline constexpr int exit_grace_ms = 10'000;

// tests/peers, or empty when its packages are not installed.
std::string peers_dir();

class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> args);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    // The first line starting with `prefix` within `timeout_ms`, or empty.
    std::string wait_line(const std::string& prefix, int timeout_ms);
    // Waits up to `timeout_ms` for the process to end and gives its exit status (-1 when a
    // signal ended it or there is no process). One still running then is killed: empty.
    std::optional<int> wait(int timeout_ms = exit_grace_ms);
    // Sends `signal` to the process.
    void signal(int signal);

private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;  // the script's stderr, an in-memory file
    std::string buffer_;
};

}  // namespace ua_test
