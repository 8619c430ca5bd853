// A program run as a child process of the test: started with its stdout on a pipe, read line by
// line, killed by its pid at the end or when it outstays a bounded wait. Its stderr is kept in
// memory and printed when the test that ran it has failed, so that a peer that ended early says
// why.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hvx_test {

// How long a program may take to end after its last answer before it is killed.
inline constexpr int exit_grace_ms = 10'000;

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    // The next line of its stdout within `timeout_ms`; none when it did not come or stdout ended.
    std::optional<std::string> next_line(int timeout_ms);
    // The first line starting with `prefix` within `timeout_ms`, or empty.
    std::string wait_line(const std::string& prefix, int timeout_ms);
    // Waits up to `timeout_ms` for the process to end and gives its exit status (-1 when a
    // signal ended it or there is no process). One still running then is killed: empty.
    std::optional<int> wait(int timeout_ms = exit_grace_ms);
    // Sends `signal` to the process.
    void signal(int signal);
    // The last `most` bytes it wrote to its stderr.
    std::string stderr_tail(std::size_t most = 4000) const;

private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;  // the program's stderr, an in-memory file
    std::string buffer_;
};

// Runs a server whose `command` names `port` (0: any free port) and waits up to `timeout_ms` for
// its line "ready <port>"; `port` becomes the port it listens on. A server that does not say so,
// or listens elsewhere than on the port it was given, fails the test.
std::unique_ptr<ChildProcess> start_listening(std::vector<std::string> command, std::uint16_t& port,
                                              int timeout_ms = 90'000);

}  // namespace hvx_test
