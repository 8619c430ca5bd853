// The connection dialog's work with the secret store, all of it on the plug-in's "opc-secrets"
// worker: the writes and removals of a save, and the read of a saved password or key passphrase
// that a test of an edited connection needs. The window only submits and polls.
//
// A desktop secret service can hang for as long as it likes (a keyring waiting for its unlock
// prompt), so a save never holds the dialog: the dialog may drop the answer's receiver at any
// time. A job whose receiver is gone before the worker reaches it writes nothing; one already
// inside the store finishes on its own and its answer is lost.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::store {

// The worker's name for a kind of the dialog's operations.
secrets::SecretKind worker_kind(SecretKind kind);

// Runs on the worker: each operation in order. A removal that fails is logged ("could not remove a
// secret: ...") and the next one runs; a write that fails ends the job with "Could not save the
// secret: <store's text>". Written entries are recorded Present in the cache, removed ones Absent.
// An id that is not a plain slug never names an entry: nothing is touched and the write fails.
hvx_core::Status apply_secret_ops(secrets::SecretService& service, std::string_view profile_id,
                                  std::span<const SecretUpdate> ops);

}  // namespace opc_ui::store

namespace opc_ui::connection_dialog {

// The write job of a save that writes something: the dialog waits for its answer on the receiver
// and cancels by dropping it; the job then stops before its next operation. A worker that went
// away closes the channel without an answer.
hvx_core::Receiver<hvx_core::Status> save_secrets(const std::shared_ptr<secrets::SecretService>& service,
                                                  std::string profile_id, std::vector<store::SecretUpdate> ops,
                                                  std::function<void()> wake);

// The write job of a save that only removes entries: nobody waits for it, it runs all the same.
void remove_secrets(const std::shared_ptr<secrets::SecretService>& service, std::string profile_id,
                    std::vector<store::SecretUpdate> ops);

// What a save that writes must leave behind when the dialog gives it up before its answer is
// taken: the removal of every entry it writes that the profile saved under its id (`saved`, none
// for a new connection) does not use. The write may be inside the store already and finish on its
// own; the removal runs after it, so the store keeps no secret that no saved profile names.
secrets::JobOnGiveUp removal_if_given_up(const std::shared_ptr<secrets::SecretService>& service,
                                         std::string profile_id, const std::vector<store::SecretUpdate>& ops,
                                         const store::Profile* saved);

// What a test needs of a saved profile's secrets: the flagged ones come from the store, the others
// are the texts typed in the dialog.
struct SavedSecretsRead {
    std::string profile_id;
    hvx_core::Secret typed_password;
    hvx_core::Secret typed_key_passphrase;
    bool read_password = false;
    bool read_key_passphrase = false;
};

// Hands the read to the worker and returns the receiver the dialog keeps while it waits; the
// answer has none where the store holds no entry or could not be read. The worker asks for a frame
// once the answer is sent.
hvx_core::Receiver<SavedSecrets> read_saved_secrets(const std::shared_ptr<secrets::SecretService>& service,
                                                    std::function<void()> wake, SavedSecretsRead read);

}  // namespace opc_ui::connection_dialog
