#include "bastion.hpp"

#include <hvx_test/support.hpp>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ssh_test {

Bastion::Bastion(std::uint16_t open_port) {
    const passwd* pw = ::getpwuid(::geteuid());
    user_ = pw ? pw->pw_name : "root";
    // Run as root, sshd insists on its privilege separation folder (the package's tmpfiles entry
    // makes it at boot, which a container never has).
    if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
    const std::string d = dir_.path().string();
    hvx_test::command_output(fmt::format("ssh-keygen -q -t ed25519 -N '' -f '{}/host' </dev/null", d));
    hvx_test::command_output(fmt::format("ssh-keygen -q -t ed25519 -N '' -f '{}/client' </dev/null", d));
    hvx_test::command_output(fmt::format("ssh-keygen -q -t ed25519 -N '{}' -f '{}/client_locked' </dev/null", passphrase, d));
    hvx_test::command_output(fmt::format("cat '{0}/client.pub' '{0}/client_locked.pub' > '{0}/authorized_keys'", d));
    std::istringstream listed(hvx_test::command_output(fmt::format("ssh-keygen -l -E sha256 -f '{}/host.pub'", d)));
    std::string bits;
    listed >> bits >> fingerprint_;

    // Should the port be taken all the same (by someone binding it by its number), sshd's own bind
    // error says so: then again on another port.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = hvx_test::reserved_tcp_port();
        if (start_sshd(open_port) != Start::PortTaken) return;
    }
}

Bastion::Start Bastion::start_sshd(std::uint16_t open_port) {
    const std::string d = dir_.path().string();
    hvx_test::write_text(dir_ / "sshd_config", fmt::format(R"(Port {port}
ListenAddress 127.0.0.1
HostKey {d}/host
PidFile {d}/sshd.pid
AuthorizedKeysFile {d}/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PermitRootLogin yes
AllowTcpForwarding yes
PermitOpen 127.0.0.1:{open}
AllowAgentForwarding no
X11Forwarding no
LogLevel VERBOSE
)",
                                                           fmt::arg("port", port_), fmt::arg("d", d),
                                                           fmt::arg("open", open_port)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string config = (dir_ / "sshd_config").string();
    const char* argv[] = {"/usr/sbin/sshd", "-D", "-e", "-f", config.c_str(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        failure_ = "could not start /usr/sbin/sshd";
        return Start::Failed;
    }
    pid_ = pid;
    // Ready once its log says it listens (LogLevel INFO and above tell it): something else that
    // accepts on the port is no sign of sshd. An sshd that exits (bad config, port taken) is
    // reported with its log.
    const std::string listening = fmt::format("Server listening on 127.0.0.1 port {}.", port_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log().find(listening) == std::string::npos) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > until) {
            failure_ = "sshd did not start: " + log();
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return failure_.find("Address already in use") != std::string::npos ? Start::PortTaken : Start::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Start::Ready;
}

Bastion::~Bastion() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string Bastion::log() const { return hvx_test::read_text(dir_ / "sshd.log"); }

}  // namespace ssh_test
