/*
 * Runs real daemons as child processes and waits until they can be used. ChildProcess starts a
 * program with a given environment, feeds its stdin, reads its stdout through a pipe with a time
 * limit, and ends it. TestSessionBus starts dbus-daemon and takes the address from its first line
 * of output. TestKeyring needs that bus, and is ready once the secret service's name has an owner
 * there. A daemon that fails to start leaves a text in error_, with address() empty or ready()
 * false.
 */
#include "session_bus.hpp"

#include <dbus/dbus.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

extern char** environ;

namespace halvex_test {
namespace fs = std::filesystem;

// Leaves other with pid and descriptor at -1, so its destructor neither kills the child nor closes
// the pipe now owned here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      buffered_(std::move(other.buffered_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held until now has to end first, or its pid and descriptor would be lost.
        // Without the self-check above, this would end the very child being moved.
        stop();
        pid_ = std::exchange(other.pid_, -1);
        stdout_fd_ = std::exchange(other.stdout_fd_, -1);
        buffered_ = std::move(other.buffered_);
    }
    return *this;
}

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& env, const std::string& input,
                                                std::string& error) {
    int in_pipe[2], out_pipe[2];
    // Close-on-exec keeps the original ends out of the child; the copies made by dup2 below don't
    // carry the flag. Without it the child would hold the write end of its own stdin and never see
    // the end of its input.
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    // Returns the error number itself, hence strerror(rc) below rather than errno. The program is
    // looked up in the PATH of this process, not the one in env.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    if (rc != 0) {
        ::close(in_pipe[1]);
        ::close(out_pipe[0]);
        error = argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    if (!input.empty()) {
        ssize_t n = ::write(in_pipe[1], input.data(), input.size());
        (void)n;
    }
    ::close(in_pipe[1]);
    ChildProcess child;
    child.pid_ = pid;
    child.stdout_fd_ = out_pipe[0];
    return child;
}

// Looks in buffered_ before reading, as one read may bring several lines: when a and b arrive
// together, the first call returns a and the second returns b without touching the pipe. Text
// without a line feed stays buffered on timeout or end of file, and the result is nullopt.
std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || stdout_fd_ < 0) return std::nullopt;
        pollfd p{stdout_fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char chunk[512];
        ssize_t n = ::read(stdout_fd_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, std::size_t(n));
    }
}

std::string ChildProcess::read_all(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (stdout_fd_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{stdout_fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char chunk[512];
        ssize_t n = ::read(stdout_fd_, chunk, sizeof chunk);
        if (n <= 0) break;
        buffered_.append(chunk, std::size_t(n));
    }
    // Returns what came in so far even when time ran out, starting with any rest that read_line
    // left, and empties the buffer.
    return std::exchange(buffered_, std::string());
}

bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // With WNOHANG, 0 means still alive. A finished child is reaped here, so pid_ is cleared: the
    // system may give the number to another process, which stop() must not signal.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Gives the child up to 200 waits of 10 ms, about 2 s, to end after SIGTERM. Once waitpid
        // has reaped it the loop stops, and the second waitpid fails with -1 rather than 0, so
        // SIGKILL goes only to a child still running.
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (stdout_fd_ >= 0) {
        ::close(stdout_fd_);
        stdout_fd_ = -1;
    }
}

namespace {

// Hands on PATH alone, so the daemons don't inherit the desktop's own bus address or home
// directory.
std::vector<std::string> base_env() {
    std::vector<std::string> env;
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    else env.push_back("PATH=/usr/bin:/bin");
    return env;
}

}  // namespace

TestSessionBus::TestSessionBus() {
    const fs::path config = dir_ / "session.conf";
    hvx_test::write_text(config,
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:dir=" + dir_.path().string() + "</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n");
    // --nofork keeps the daemon as the direct child, so stop() reaches it, and --print-address=1
    // writes the address to the stdout that read_line reads.
    auto child = ChildProcess::start(
        {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address=1"},
        base_env(), "", error_);
    if (!child) return;
    daemon_ = std::move(*child);
    auto line = daemon_.read_line(std::chrono::seconds(10));
    if (!line || line->empty()) {
        error_ = "dbus-daemon printed no address";
        return;
    }
    address_ = *line;
}

bool TestSessionBus::wait_for_name(const std::string& name, std::chrono::milliseconds timeout) const {
    DBusError e;
    dbus_error_init(&e);
    // A private connection isn't shared with other users of libdbus in the process, so it can be
    // closed here; libdbus wants that close before the last unref.
    DBusConnection* conn = dbus_connection_open_private(address_.c_str(), &e);
    if (!conn) {
        dbus_error_free(&e);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(conn, FALSE);
    bool found = false;
    if (dbus_bus_register(conn, &e)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!found && std::chrono::steady_clock::now() < deadline) {
            found = dbus_bus_name_has_owner(conn, name.c_str(), nullptr);
            if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    dbus_error_free(&e);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return found;
}

TestKeyring::TestKeyring(const TestSessionBus& bus) : bus_(bus) {
    if (bus.address().empty()) {
        error_ = "no private session bus: " + bus.error();
        return;
    }
    fs::create_directories(home_ / "run");
    // The XDG base directory specification wants the runtime directory open to its owner only.
    fs::permissions(home_ / "run", fs::perms::owner_all);
    ready_ = start();
}

bool TestKeyring::start() {
    std::vector<std::string> env = base_env();
    env.push_back("HOME=" + home_.path().string());
    env.push_back("XDG_RUNTIME_DIR=" + (home_ / "run").string());
    env.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_.address());
    // --unlock reads the login keyring's password from stdin (and creates the keyring the first time).
    auto child = ChildProcess::start({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                                     env, "halvex-test-password", error_);
    if (!child) return false;
    daemon_ = std::move(*child);
    if (!bus_.wait_for_name("org.freedesktop.secrets", std::chrono::seconds(10))) {
        // Asked before stop(), after which the two cases would look alike.
        error_ = daemon_.running() ? "gnome-keyring-daemon did not take org.freedesktop.secrets"
                                   : "gnome-keyring-daemon exited at start";
        daemon_.stop();
        return false;
    }
    return true;
}

void TestKeyring::stop() { daemon_.stop(); }

bool TestKeyring::restart() {
    daemon_.stop();
    ready_ = start();
    return ready_;
}

}  // namespace halvex_test
