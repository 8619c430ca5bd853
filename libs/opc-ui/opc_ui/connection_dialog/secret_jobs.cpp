/*
 * Runs the dialog's secret operations as jobs passed to `secrets::submit`, so the window never
 * waits inside the store. Saves and removals both end in `apply_secret_ops`, where an operation
 * with text writes an entry and one without text deletes it; a test's reads go through
 * `saved_or_none`. Each job owns its id and texts, because it may run after the submitting call
 * has returned. A job with an answer sends it first and wakes the window second, so the frame that
 * follows finds the answer waiting.
 */
#include <opc_ui/connection_dialog/secret_jobs.hpp>

#include <hvx_core/log.hpp>

#include <fmt/format.h>

namespace opc_ui::store {

// Any kind other than `Password` becomes `KeyPassphrase`, so a kind added to the dialog's enum
// would end up there without a compile error.
secrets::SecretKind worker_kind(SecretKind kind) {
    return kind == SecretKind::Password ? secrets::SecretKind::Password : secrets::SecretKind::KeyPassphrase;
}

namespace {

hvx_core::Status write_secret(secrets::SecretService& service, std::string_view profile_id, secrets::SecretKind kind,
                              const hvx_core::Secret& value) {
    const auto store = service.store().get();
    // Both the outer result and the store it holds can be empty, and the double dereference below
    // needs both.
    if (!store || !*store) return hvx_core::fail(std::string("the secret store is not there"));
    if (auto written = (*store)->write(secrets::entry_name(profile_id, kind), value); !written) return written;
    // Reached only after the store took the write; a failed write returns earlier and leaves the
    // cached state as it was.
    secrets::set_cached_state(service, profile_id, kind, secrets::SecretState::Present);
    return hvx_core::ok();
}

}  // namespace

hvx_core::Status apply_secret_ops(secrets::SecretService& service, std::string_view profile_id,
                                  std::span<const SecretUpdate> ops) {
    if (!is_plain_id(profile_id))
        return hvx_core::fail(fmt::format("Could not save the secret: \"{}\" is not a connection id", profile_id));
    for (const SecretUpdate& op : ops) {
        const secrets::SecretKind kind = worker_kind(op.kind);
        // The test is for a missing text, not an empty one: an empty text is still a write.
        if (!op.text) {
            if (auto removed = secrets::delete_secret(service, profile_id, kind); !removed)
                HVX_WARN(log_target, fmt::format("could not remove a secret: {}", removed.error()));
            continue;
        }
        // Earlier operations are not undone: if a password write succeeds and the passphrase write
        // after it fails, the new password stays stored.
        if (auto written = write_secret(service, profile_id, kind, *op.text); !written)
            return hvx_core::fail(fmt::format("Could not save the secret: {}", written.error()));
    }
    return hvx_core::ok();
}

}  // namespace opc_ui::store

namespace opc_ui::connection_dialog {
namespace {

void wake_window(const std::function<void()>& wake) {
    // Calling an empty `std::function` throws, so a caller with nothing to wake may pass an empty
    // one.
    if (wake) wake();
}

// A bad id, a failed read and a missing entry all come back as none; the caller cannot tell them
// apart.
std::optional<hvx_core::Secret> saved_or_none(secrets::SecretService& service, std::string_view profile_id,
                                              secrets::SecretKind kind) {
    if (!store::is_plain_id(profile_id)) return std::nullopt;
    auto read = secrets::read_secret(service, profile_id, kind);
    if (!read) return std::nullopt;
    return std::move(*read);
}

secrets::SecretJob removal_job(std::string profile_id, std::vector<store::SecretUpdate> ops) {
    return [id = std::move(profile_id), ops = std::move(ops)](secrets::SecretService& s) {
        // No receiver exists for this job, so a failure can only be logged.
        if (auto applied = store::apply_secret_ops(s, id, ops); !applied) HVX_WARN(store::log_target, applied.error());
    };
}

}  // namespace

hvx_core::Receiver<hvx_core::Status> save_secrets(const std::shared_ptr<secrets::SecretService>& service,
                                                  std::string profile_id, std::vector<store::SecretUpdate> ops,
                                                  std::function<void()> wake) {
    auto [reply, answer] = hvx_core::channel<hvx_core::Status>();
    secrets::submit(service, [reply = std::move(reply), id = std::move(profile_id), ops = std::move(ops),
                              wake = std::move(wake)](secrets::SecretService& s) mutable {
        hvx_core::Status applied = hvx_core::ok();
        // Operations are applied one by one to allow a cancel check between them: if the receiver
        // goes during the first of two, the first finishes and the second never starts. An empty
        // list answers ok at once.
        for (std::size_t i = 0; i < ops.size() && applied; ++i) {
            // The dialog gave up on this save (the user cancelled while the store hung): the profile
            // is not saved, so nothing more of its secrets is written or removed.
            if (!reply.connected()) return;
            applied = store::apply_secret_ops(s, id, std::span(ops).subspan(i, 1));
        }
        (void)reply.send(std::move(applied));
        reply.reset();
        wake_window(wake);
    });
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(answer);
}

void remove_secrets(const std::shared_ptr<secrets::SecretService>& service, std::string profile_id,
                    std::vector<store::SecretUpdate> ops) {
    secrets::submit(service, removal_job(std::move(profile_id), std::move(ops)));
}

secrets::JobOnGiveUp removal_if_given_up(const std::shared_ptr<secrets::SecretService>& service,
                                         std::string profile_id, const std::vector<store::SecretUpdate>& ops,
                                         const store::Profile* saved) {
    // Empty for a new connection, and an empty optional differs from every kind, so every written
    // entry is then removed. With writes of both kinds and a saved login that uses the password,
    // only the passphrase is removed.
    const std::optional<secrets::SecretKind> used =
        saved ? secrets::entry_kind_of(saved->login) : std::optional<secrets::SecretKind>();
    std::vector<store::SecretUpdate> removals;
    for (const store::SecretUpdate& op : ops)
        if (op.text && store::worker_kind(op.kind) != used) removals.push_back({op.kind, std::nullopt});
    if (removals.empty()) return {};
    return secrets::JobOnGiveUp(service, removal_job(std::move(profile_id), std::move(removals)));
}

hvx_core::Receiver<SavedSecrets> read_saved_secrets(const std::shared_ptr<secrets::SecretService>& service,
                                                    std::function<void()> wake, SavedSecretsRead read) {
    auto [reply, answer] = hvx_core::oneshot<SavedSecrets>();
    secrets::submit(service, [reply = std::move(reply), read = std::move(read), wake = std::move(wake)](
                                 secrets::SecretService& s) mutable {
        SavedSecrets use;
        // A typed text is passed on as it is, even when empty; only a store read can yield none.
        use.password = read.read_password ? saved_or_none(s, read.profile_id, secrets::SecretKind::Password)
                                          : std::optional(std::move(read.typed_password));
        use.key_passphrase = read.read_key_passphrase
                                 ? saved_or_none(s, read.profile_id, secrets::SecretKind::KeyPassphrase)
                                 : std::optional(std::move(read.typed_key_passphrase));
        (void)std::move(reply).send(std::move(use));
        wake_window(wake);
    });
    return std::move(answer);
}

}  // namespace opc_ui::connection_dialog
