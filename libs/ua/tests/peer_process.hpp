// A node script of tests/peers run as a child process: started with its stdout on a pipe,
// read line by line, killed by its pid at the end.
#pragma once

#include <string>
#include <vector>

namespace ua_test {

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
    // Waits for the process to end and gives its exit status.
    int wait();
    // Sends `signal` to the process.
    void signal(int signal);

private:
    int pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

}  // namespace ua_test
