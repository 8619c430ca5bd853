// Small fixtures shared by the test suites: temporary folders, byte strings, environment overrides,
// loopback ports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// "01 03 0a" or "01030a" into bytes; white space is ignored.
std::vector<std::uint8_t> bytes(std::string_view hex);

// Sets (or with nullopt, unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A TCP port of 127.0.0.1 for a peer that must be told its port before it starts (one that cannot
// listen on port 0 and say which port it got, or one a saved setting names). The port is bound,
// connected to and closed here so that it waits in TIME_WAIT for a minute: meanwhile the kernel
// gives it to no one asking for any port (a bind to port 0, an outgoing connection), and binding
// it needs SO_REUSEADDR, which node, mosquitto, sshd, libmodbus and our own listeners set.
std::uint16_t reserved_tcp_port();

// The benchmarks' name for reserved_tcp_port.
std::uint16_t free_tcp_port();

// A port of 127.0.0.1 that refuses every connection while this lives: bound, never listening, so
// no one else can listen there.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that takes no connection and answers none: a listener whose accept queue is
// full, so the kernel drops further connection requests, as for a host whose firewall drops them.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

// A socket listening on 127.0.0.1 on a port the kernel chose (read it with local_port), with room
// for `backlog` connections not yet accepted; the caller closes it. Throws when it cannot be made.
int listen_on_loopback(int backlog);

// The port a socket is bound to (0 when it is not a bound IPv4 or IPv6 socket).
std::uint16_t local_port(int fd);

// The port of a peer's ready line "ready <port>" (its port when it was asked for port 0), or 0.
std::uint16_t ready_port(std::string_view line);

// A blocking TCP socket connected to 127.0.0.1:`port`, or -1 when nothing listens there.
int dial_loopback(std::uint16_t port);

// Writes a file, creating its folder.
void write_text(const std::filesystem::path& path, std::string_view text);
std::string read_text(const std::filesystem::path& path);

// What a shell command writes to its standard output (empty when the shell cannot be started).
std::string command_output(const std::string& command);

}  // namespace hvx_test
