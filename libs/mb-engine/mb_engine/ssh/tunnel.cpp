// One tunnel attempt: key material, the TCP connection to the bastion (through Asio, so that the
// limit and cancellation hold), the SSH handshake, the host-key check, authentication and the
// channel to the device. The first failure ends it, and dropping the attempt closes everything.
#include <mb_engine/ssh/tunnel.hpp>

#include <mb_engine/ssh/host_keys.hpp>
#include <mb_engine/ssh/key_file.hpp>
#include <mb_engine/ssh/tunnel_stream.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/base64.hpp>
#include <hvx_core/log.hpp>

#include <asio/experimental/awaitable_operators.hpp>

#include <fmt/format.h>

#include <unistd.h>

namespace mb_engine::ssh {
namespace {

using Unexpected = std::unexpected<SshError>;

// An error with neither advice for the user nor a key decision pending.
SshError plain(std::string message) { return SshError{std::move(message), std::nullopt, std::nullopt}; }

std::string session_error(ssh_session session) { return detail::libssh().get_error(session); }

// libssh gives certificates key types of their own, so the type alone decides. A type not listed
// here counts as a plain key.
bool is_certificate(ssh_key key) {
    switch (detail::libssh().key_type(key)) {
    case SSH_KEYTYPE_DSS_CERT01:
    case SSH_KEYTYPE_RSA_CERT01:
    case SSH_KEYTYPE_ECDSA_P256_CERT01:
    case SSH_KEYTYPE_ECDSA_P384_CERT01:
    case SSH_KEYTYPE_ECDSA_P521_CERT01:
    case SSH_KEYTYPE_ED25519_CERT01:
    case SSH_KEYTYPE_SK_ECDSA_CERT01:
    case SSH_KEYTYPE_SK_ED25519_CERT01: return true;
    default: return false;
    }
}

// Describes the bastion's key for the host-key check. If the export or the decoding fails, the
// blob keeps its initial value and the check still gets the result.
OfferedKey offered_key(ssh_key key) {
    OfferedKey offered;
    offered.certificate = is_certificate(key);
    // The blob in SSH wire encoding, as libssh hands it out: base64 of it.
    char* text = nullptr;
    if (detail::libssh().pki_export_pubkey_base64(key, &text) == SSH_OK && text) {
        if (auto blob = hvx_core::base64::decode(text)) offered.blob = std::move(*blob);
        // libssh allocated the text, so its own function has to release it.
        detail::libssh().string_free_char(text);
    }
    return offered;
}

// The one client configuration of every tunnel. The user's ssh configuration and known_hosts
// files are not read: trust comes from this program's own file alone.
hvx_core::Status configure(ssh_session session, const SshProfile& profile, int fd) {
    const detail::Libssh& lib = detail::libssh();
    // libssh reads these options through untyped pointers, so each variable must have exactly the
    // width the option expects; that is why the 16-bit port is widened first. The rekey limits are
    // 2^30 bytes (1 GiB) and 3600 seconds (one hour).
    const unsigned int port = profile.port;
    const int no = 0;
    const std::uint64_t rekey_bytes = 1ull << 30;
    const std::uint32_t rekey_seconds = 3600;
    // The chain stops at the first option that fails, so the error text read afterwards belongs to
    // that option.
    const bool ok = lib.options_set(session, SSH_OPTIONS_HOST, profile.host.c_str()) == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_PORT, &port) == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_USER, profile.user.c_str()) == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no) == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_KNOWNHOSTS, "/dev/null") == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_REKEY_DATA, &rekey_bytes) == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_REKEY_TIME, &rekey_seconds) == SSH_OK &&
                    lib.options_set(session, SSH_OPTIONS_FD, &fd) == SSH_OK;
    if (!ok) return hvx_core::fail(session_error(session));
    // From here on connecting, authenticating and opening the channel return an "again" code
    // instead of holding the runtime's thread; the loops in establish depend on it.
    lib.set_blocking(session, 0);
    return hvx_core::ok();
}

std::string device_text(const Target& t) { return fmt::format("{}:{}", t.device_host, t.device_port); }

}  // namespace

// The host-key check and the pinning both get this text, so they speak of the same entry. The port
// is part of it: the same host on ports 22 and 2222 gives two different ids.
std::string bastion_id(const SshProfile& profile) { return fmt::format("{}:{}", profile.host, profile.port); }

// Works without a connection: the key carries both the id it was seen under and the fingerprint to
// store.
hvx_core::Status accept_host_key(const std::filesystem::path& known_hosts, const UnknownHostKey& key) {
    return pin_host_key(known_hosts, key.bastion_id, key.fingerprint);
}

// Only the dial has a deadline of its own; the later waits end by progress, failure or
// cancellation, and cancellation is how connect enforces its limit on them. The order of the
// locals matters on every early return: they are destroyed in reverse, so the channel goes before
// its session and the session before the socket.
asio::awaitable<TunnelResult> establish(std::optional<hvx_core::Secret> secret, Target target) {
    const auto dial_by = std::chrono::steady_clock::now() + target.limit;
    const std::string id = bastion_id(target.profile);
    const detail::Libssh& lib = detail::libssh();
    // Checked before the first call into the library, since a library that reported an error
    // cannot be used for any step below.
    if (!lib.error.empty()) co_return Unexpected(plain(fmt::format("SSH {}: {}", id, lib.error)));
    const SshProfile& profile = target.profile;
    const bool by_key = std::holds_alternative<SshAuth::Key>(profile.auth.value);
    const std::string account = fmt::format("{}@{}:{}", profile.user, profile.host, profile.port);

    // 1. Authentication material, before any traffic.
    detail::Key key;
    // The same secret has two meanings: the passphrase for a key, the password otherwise. A
    // missing passphrase is left to load_private_key to judge, while a missing password ends the
    // attempt before any traffic.
    if (const auto* k = std::get_if<SshAuth::Key>(&profile.auth.value)) {
        auto loaded = detail::load_private_key(expand_home(k->path), secret);
        if (!loaded) co_return Unexpected(std::move(loaded.error()));
        key = std::move(*loaded);
    } else if (!secret) {
        co_return Unexpected(SshError{"no SSH password saved for " + account, "Edit the connection and enter the SSH password again.", std::nullopt});
    }

    // 2. TCP to the bastion, then the SSH handshake on a copy of the descriptor (libssh closes its own).
    auto socket = co_await transport::dial_socket(profile.host, profile.port, dial_by);
    if (!socket) co_return Unexpected(plain(fmt::format("SSH {}: {}", id, socket.error())));
    std::error_code option_error;
    // Without this option small packets could be held back until earlier data is acknowledged. A
    // failure costs only latency, so it is logged and the attempt goes on.
    socket->set_option(asio::ip::tcp::no_delay(true), option_error);
    if (option_error) HVX_WARN("modbus", fmt::format("SSH {}: TCP_NODELAY: {}", id, option_error.message()));
    detail::Session session(lib.new_session());
    if (!session) co_return Unexpected(plain(fmt::format("SSH {}: the SSH library could not make a session", id)));
    // Both descriptors refer to one TCP connection: libssh reads and writes through the copy,
    // while Asio waits on the original. Each side can close its own without invalidating the
    // other's.
    const int fd = ::dup(socket->native_handle());
    if (fd < 0) co_return Unexpected(plain(fmt::format("SSH {}: {}", id, std::error_code(errno, std::generic_category()).message())));
    // The copy belongs to this function until configure succeeds, and to the session afterwards,
    // so it is closed by hand only in this branch.
    if (auto configured = configure(session.get(), profile, fd); !configured) {
        ::close(fd);
        co_return Unexpected(plain(fmt::format("SSH {}: {}", id, configured.error())));
    }
    int rc = SSH_AGAIN;
    // Each round resumes the same handshake where it stopped. wait_session also returns after 20
    // ms without input, so output still pending in libssh moves on even when the bastion is
    // silent.
    for (;;) {
        rc = lib.connect(session.get());
        if (rc != SSH_AGAIN) break;
        const bool waited = co_await detail::wait_session(*socket);
        if (!waited) co_return Unexpected(plain(fmt::format("SSH {}: cancelled", id)));
    }

    // 3. The host key, before anything is sent that the bastion could misuse.
    BastionHandler handler{target.known_hosts, id};
    if (rc == SSH_OK) {
        ssh_key server = nullptr;
        if (lib.get_server_publickey(session.get(), &server) == SSH_OK && server) {
            // Takes ownership of the key libssh handed out, so it is freed once the check is done.
            detail::Key held(server);
            (void)check_host_key(handler, offered_key(server));
        }
    }
    const HostKeyVerdict verdict = handler.slot->take();
    if (const auto* m = std::get_if<HostKeyVerdict::Mismatch>(&verdict.value))
        co_return Unexpected(SshError{
            fmt::format("SSH host key mismatch for {}: expected {}, got {}", id, m->expected, m->got),
            fmt::format("The bastion was reconfigured, or someone is intercepting the connection. Remove its entry "
                        "from {} only if you're sure the change is legitimate.",
                        target.known_hosts.string()),
            std::nullopt});
    if (const auto* r = std::get_if<HostKeyVerdict::Refused>(&verdict.value))
        co_return Unexpected(plain(fmt::format("SSH {}: host key refused: {}", id, r->reason)));
    // After a failed handshake the check above was skipped, so libssh's own text is the
    // explanation to show.
    if (rc != SSH_OK) co_return Unexpected(plain(fmt::format("SSH {}: {}", id, session_error(session.get()))));
    const auto* accepted = std::get_if<HostKeyVerdict::Accepted>(&verdict.value);
    // Covers a handshake that succeeded without a key to check: the absence of a verdict ends the
    // attempt and is not taken as consent.
    if (!accepted) co_return Unexpected(plain(fmt::format("SSH {}: the bastion's host key was never checked", id)));
    // An unset accepted_key equals no fingerprint, so a first attempt stops here and returns the
    // fingerprint in unknown_key. A later attempt that carries exactly this fingerprint passes and
    // pins the key.
    if (accepted->first_use) {
        // A new key is trusted only once the user has compared and accepted its fingerprint.
        if (target.accepted_key != accepted->fingerprint)
            co_return Unexpected(SshError{
                fmt::format("SSH {}: the bastion's host key is not known yet: {}", id, accepted->fingerprint),
                "Compare the fingerprint with the one the bastion's administrator gives you, then trust it in the "
                "connection's dialog: Test connection, then Trust this key.",
                UnknownHostKey{id, accepted->fingerprint}});
        // Pinning comes before authentication, so if the key cannot be recorded, no password is
        // sent.
        if (auto pinned = pin_host_key(target.known_hosts, id, accepted->fingerprint); !pinned)
            co_return Unexpected(plain(fmt::format("SSH {}: could not pin the host key: {}", id, pinned.error())));
    }

    // 4. Authentication.
    for (;;) {
        // The secret can be dereferenced here: step 1 has already returned if it was missing for a
        // password login. The null user name makes libssh use the one set in configure.
        rc = by_key ? lib.userauth_publickey(session.get(), nullptr, key.get())
                    : lib.userauth_password(session.get(), nullptr, secret->reveal().c_str());
        if (rc != SSH_AUTH_AGAIN) break;
        const bool waited = co_await detail::wait_session(*socket);
        if (!waited) co_return Unexpected(plain(fmt::format("SSH {}: cancelled", id)));
    }
    // SSH_AUTH_ERROR is a failure of the session itself, so libssh's text is shown. Any other
    // result but success, such as a denial, gets the advice about user and credentials.
    if (rc == SSH_AUTH_ERROR) co_return Unexpected(plain(fmt::format("SSH {}: {}", id, session_error(session.get()))));
    if (rc != SSH_AUTH_SUCCESS)
        co_return Unexpected(SshError{"SSH authentication failed for " + account,
                                      by_key ? "Check the SSH user, and that the bastion accepts this key."
                                             : "Check the SSH user and password.",
                                      std::nullopt});
    // The private key has done its work once the bastion has accepted it, so it is not kept in
    // memory while the channel opens.
    key.reset();

    // 5. The channel to the device, dialled by the bastion.
    detail::Channel channel(lib.channel_new(session.get()));
    if (!channel) co_return Unexpected(plain(fmt::format("SSH {}: {}", id, session_error(session.get()))));
    for (;;) {
        // The last two arguments only tell the bastion where the forwarded connection claims to
        // come from; nothing listens on that address here.
        rc = lib.channel_open_forward(channel.get(), target.device_host.c_str(), target.device_port, "127.0.0.1", 0);
        if (rc != SSH_AGAIN) break;
        const bool waited = co_await detail::wait_session(*socket);
        if (!waited) co_return Unexpected(plain(fmt::format("SSH {}: cancelled", id)));
    }
    // At this point the bastion has accepted the login, so the message and the hint turn to the
    // device's address instead of the credentials.
    if (rc != SSH_OK)
        co_return Unexpected(SshError{
            fmt::format("the bastion {} could not reach {}: {}", id, device_text(target), session_error(session.get())),
            "The device address is resolved and dialled by the bastion: use the address it sees.", std::nullopt});
    // The stream takes over all three objects, and the session stays non-blocking, as the stream's
    // reads and writes require.
    co_return detail::tunnel_stream(std::move(*socket), std::move(session), std::move(channel));
}

asio::awaitable<TunnelResult> connect(std::optional<hvx_core::Secret> secret, Target target) {
    using namespace asio::experimental::awaitable_operators;
    // The id and the limit are copied out because the target is moved into establish, and the
    // timeout message needs both.
    const std::string id = bastion_id(target.profile);
    const std::chrono::milliseconds limit = target.limit;
    asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
    // The operator returns the first to finish, cancels the other and waits for it to end. When
    // the timer wins, a pending wait in establish sees the cancellation and its objects are
    // released before this line completes.
    auto first = co_await (establish(std::move(secret), std::move(target)) || deadline.async_wait(hvx_core::async::nothrow));
    // Index 1 is the timer. Index 0 is establish's result, which may itself be an error and is
    // passed on unchanged.
    if (first.index() == 1)
        co_return Unexpected(SshError{fmt::format("SSH {}: no answer in {}", id, transport::limit_text(limit)),
                                      "Check the bastion's address and that this network can reach it.", std::nullopt});
    co_return std::move(std::get<0>(first));
}

asio::awaitable<std::optional<SshError>> probe(std::optional<hvx_core::Secret> secret, Target target) {
    // A tunnel that opened lives only in this frame and is dropped on return; no byte is written
    // to the device.
    auto tunnel = co_await connect(std::move(secret), std::move(target));
    if (!tunnel) co_return std::move(tunnel.error());
    co_return std::nullopt;
}

}  // namespace mb_engine::ssh
