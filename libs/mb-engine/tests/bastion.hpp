// A real OpenSSH server for the tunnel tests, on a reserved loopback port (sshd cannot say which
// port it got), with its own host key, config and authorized_keys in a scratch folder (never the
// machine's own sshd). It accepts the current user with a plain and with a passphrase-protected ed25519 key, allows password logins (which
// never succeed: no password is known), and forwards only to the one target it is given.
#pragma once

#include <hvx_test/support.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace ssh_test {

class Bastion {
public:
    // Forwarding is allowed to 127.0.0.1:`open_port` only.
    explicit Bastion(std::uint16_t open_port);
    ~Bastion();
    Bastion(const Bastion&) = delete;
    Bastion& operator=(const Bastion&) = delete;

    bool running() const { return pid_ > 0; }
    std::uint16_t port() const { return port_; }
    std::string id() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& user() const { return user_; }
    // The host key's fingerprint as ssh-keygen shows it.
    const std::string& fingerprint() const { return fingerprint_; }
    std::filesystem::path plain_key() const { return dir_ / "client"; }
    std::filesystem::path locked_key() const { return dir_ / "client_locked"; }
    static constexpr const char* passphrase = "correct horse";
    std::string log() const;
    std::string why_not_running() const { return failure_; }

private:
    enum class Start { Ready, PortTaken, Failed };
    // Starts sshd on port_ and waits until its log says it listens there.
    Start start_sshd(std::uint16_t open_port);

    hvx_test::TempDir dir_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::string user_;
    std::string fingerprint_;
    std::string failure_;
};

}  // namespace ssh_test
