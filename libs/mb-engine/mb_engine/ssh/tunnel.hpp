// Modbus through an SSH bastion: an SSH connection (libssh, driven without blocking on the
// runtime's thread), authentication by password or private key, and a direct-tcpip channel to the
// device whose byte stream stands in for the TCP socket. The device address is resolved and
// dialled by the bastion.
#pragma once

#include <mb_engine/profile.hpp>
#include <mb_engine/transport.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/secret.hpp>
#include <hvx_core/secret_store.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace mb_engine::ssh {

// A bastion key seen for the first time, waiting for the user's decision. Nothing was sent to the
// bastion; once the fingerprint is accepted (accept_host_key, or a test that carries it) the key
// is pinned and the connection goes on.
struct UnknownHostKey {
    std::string bastion_id;
    std::string fingerprint;
    friend bool operator==(const UnknownHostKey&, const UnknownHostKey&) = default;
};

struct SshError {
    std::string message;
    std::optional<std::string> hint;
    std::optional<UnknownHostKey> unknown_key;  // the pending decision, for a new bastion key
};

// Everything of one tunnel but the secret.
struct Target {
    SshProfile profile;
    std::string device_host;
    std::uint16_t device_port = 0;
    std::filesystem::path known_hosts;
    // A fingerprint the user accepted for this bastion; a new key with exactly this fingerprint
    // is pinned and used.
    std::optional<std::string> accepted_key;
    // Everything from the key file to the open channel happens within this limit.
    std::chrono::milliseconds limit{10'000};
};

// The open channel: the transport's stream contract. Dropping it closes the channel and the SSH
// connection.
using Tunnel = transport::Stream;
using TunnelResult = std::expected<std::unique_ptr<Tunnel>, SshError>;

// "host:port" of the profile, as typed.
std::string bastion_id(const SshProfile& profile);

// `path` with a leading "~/" or "~\" replaced by HOME when HOME is set and not empty.
std::string expand_home(const std::string& path);

// One tunnel attempt within the target's limit.
asio::awaitable<TunnelResult> connect(std::optional<hvx_core::Secret> secret, Target target);
// The same without the limit.
asio::awaitable<TunnelResult> establish(std::optional<hvx_core::Secret> secret, Target target);
// Opens a tunnel and closes it again; the error, if any.
asio::awaitable<std::optional<SshError>> probe(std::optional<hvx_core::Secret> secret, Target target);

// The user's acceptance of a new bastion key: pins it.
hvx_core::Status accept_host_key(const std::filesystem::path& known_hosts, const UnknownHostKey& key);

// The result the connection dialog shows for a test.
struct TestOutcome {
    bool ok = false;
    std::string title;
    std::string detail;
    std::optional<UnknownHostKey> unknown_key;  // a new bastion key for the user to accept
};

struct SecretSource {
    struct Typed {
        hvx_core::Secret text;
    };
    struct Saved {
        std::string connection_id;
        bool key = false;  // the key passphrase, else the password
    };
    struct None {};
    std::variant<Typed, Saved, None> value = None{};
};

struct TestRequest {
    hvx_core::OneshotSender<TestOutcome> reply;
    Target target;  // known_hosts is always set by the dialog
    SecretSource secret;
    std::shared_ptr<hvx_core::SecretStore> store;
};

// "modbus/{id}/ssh-key-passphrase" or "modbus/{id}/ssh-password".
std::string secret_entry(std::string_view connection_id, bool key);
hvx_core::Result<std::optional<hvx_core::Secret>> load_saved_secret(hvx_core::SecretStore& store,
                                                                   std::string_view connection_id, bool key);

// The dialog's "test connection": blocks this thread (its own runtime) and sends one outcome.
void test_tunnel(TestRequest request);

}  // namespace mb_engine::ssh
