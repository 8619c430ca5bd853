// Real desktop services for tests: a private D-Bus session bus (dbus-daemon with a configuration of
// our own, so nothing is started by bus activation) and the GNOME keyring's Secret Service on it,
// with an unlocked keyring in a temporary home.
#pragma once

#include <hvx_test/support.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace halvex_test {

// A child process; killed and reaped when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv` with `env`; stdin gets `input` and is then closed; stdout goes to a pipe the
    // caller may read with read_line. nullopt with the reason in `error` when it cannot start.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                             const std::string& input, std::string& error);
    // One line of the child's stdout (without the line feed), waiting at most `timeout`.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // Everything the child writes to stdout until it closes it, waiting at most `timeout`.
    std::string read_all(std::chrono::milliseconds timeout);
    bool running();
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::string buffered_;
};

class TestSessionBus {
public:
    // Starts dbus-daemon; an empty address() and a reason in error() when it cannot.
    TestSessionBus();
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    // Waits until `name` has an owner on the bus.
    bool wait_for_name(const std::string& name, std::chrono::milliseconds timeout) const;

private:
    hvx_test::TempDir dir_;
    ChildProcess daemon_;
    std::string address_;
    std::string error_;
};

// gnome-keyring-daemon serving org.freedesktop.secrets on `bus`, with a login keyring unlocked by a
// test password, all under a temporary home.
class TestKeyring {
public:
    explicit TestKeyring(const TestSessionBus& bus);
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    // Stops the daemon (the secret service leaves the bus) and starts it again on the same keyring.
    void stop();
    bool restart();

private:
    bool start();
    const TestSessionBus& bus_;
    hvx_test::TempDir home_;
    ChildProcess daemon_;
    bool ready_ = false;
    std::string error_;
};

}  // namespace halvex_test
