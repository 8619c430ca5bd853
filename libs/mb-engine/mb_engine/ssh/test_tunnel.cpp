// The connection dialog's "test connection" for an SSH route: one probe on the caller's thread
// with its own runtime, never touching the engine's.
#include <mb_engine/ssh/tunnel.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <fmt/format.h>

namespace mb_engine::ssh {

std::string secret_entry(std::string_view connection_id, bool key) {
    // load_saved_secret looks entries up by exactly this text, so a changed format no longer finds
    // what was stored under the old one.
    return fmt::format("modbus/{}/{}", connection_id, key ? "ssh-key-passphrase" : "ssh-password");
}

hvx_core::Result<std::optional<hvx_core::Secret>> load_saved_secret(hvx_core::SecretStore& store,
                                                                   std::string_view connection_id, bool key) {
    return store.read(secret_entry(connection_id, key));
}

// Settles the secret first, then runs one probe to its end and turns its result into the reply.
// With SecretSource::None the secret stays empty: a password login then fails in establish, while
// a key login goes on without a passphrase.
void test_tunnel(TestRequest request) {
    std::optional<hvx_core::Secret> secret;
    if (auto* typed = std::get_if<SecretSource::Typed>(&request.secret.value)) {
        secret = std::move(typed->text);
    } else if (const auto* saved = std::get_if<SecretSource::Saved>(&request.secret.value)) {
        // A null store becomes an ordinary read failure, so the dialog gets an answer in that case
        // too.
        hvx_core::Result<std::optional<hvx_core::Secret>> read =
            request.store ? load_saved_secret(*request.store, saved->connection_id, saved->key)
                          : hvx_core::fail("the secret store is not available");
        if (!read) {
            std::move(request.reply).send(TestOutcome{false, "Could not read the saved secret", read.error(), std::nullopt});
            return;
        }
        secret = std::move(*read);
    }

    // Both texts are taken now because the target is moved into the probe, and the success message
    // still needs them.
    const std::string through = request.target.profile.host;
    const std::string device = fmt::format("{}:{}", request.target.device_host, request.target.device_port);
    TestOutcome outcome;
    try {
        asio::io_context runtime(1);
        const auto started = std::chrono::steady_clock::now();
        std::optional<SshError> failed;
        // The handler writes to a local by reference. That holds because run() returns only after
        // the probe has finished and the handler has run, all inside this scope.
        asio::co_spawn(runtime, probe(std::move(secret), std::move(request.target)),
                       [&](std::exception_ptr error, std::optional<SshError> result) {
                           if (error) failed = SshError{"the test ended unexpectedly", std::nullopt, std::nullopt};
                           else failed = std::move(result);
                       });
        runtime.run();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // An unset error means the tunnel opened. A new bastion key travels on in unknown_key, so
        // the dialog can ask the user about it.
        if (failed) outcome = TestOutcome{false, failed->message, failed->hint.value_or(""), failed->unknown_key};
        else outcome = TestOutcome{true, "Connected", fmt::format("through {} · {} ms · SSH tunnel to {}", through, ms.count(), device), std::nullopt};
    } catch (const std::exception& e) {
        outcome = TestOutcome{false, e.what(), "", std::nullopt};
    }
    std::move(request.reply).send(std::move(outcome));
}

}  // namespace mb_engine::ssh
