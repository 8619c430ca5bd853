// Passwords and key passphrases of the saved OPC UA connections, kept only in the application's
// secret store under "opcua/<profile id>/password" and "opcua/<profile id>/key-passphrase". The
// window never calls the store: it submits one-shot jobs to one "opc-secrets" thread per plug-in,
// which runs them in order and answers on the requester's own channel. A cache of which entries
// exist lets the connection dialog tell whether a secret is saved without touching the store.
#pragma once

#include <opc_ui/job/spawn.hpp>
#include <opc_ui/live/connect.hpp>
#include <opc_ui/store/profile.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>
#include <hvx_core/secret_store.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opc_ui::secrets {

inline constexpr std::string_view secrets_thread = "opc-secrets";
inline constexpr std::string_view log_target = "opc_ui::secrets";

enum class SecretKind : std::uint8_t { Password = 0, KeyPassphrase = 1 };

// "password" or "key-passphrase".
std::string_view entry_word(SecretKind kind);
// "opcua/" + profile id + "/" + the kind's word: the only link between a profile and its secrets.
std::string entry_name(std::string_view profile_id, SecretKind kind);
// The entry a login uses: a user-name login's password, a certificate login's key passphrase;
// none for an anonymous login.
std::optional<SecretKind> entry_kind_of(const store::Login& login);

// What the cache knows of one entry. Unchecked is never stored: it is the answer for a key the
// cache has not seen.
enum class SecretState : std::uint8_t { Absent = 0, Present = 1, Unchecked = 2 };

class SecretService;
// A job owns everything it needs (its reply sender among it) and runs once on the worker.
using SecretJob = std::move_only_function<void(SecretService&)>;

struct QueuedJob;

// One per plug-in, shared: the store (set once, when the application offers it with a frame, or at
// once with an in-memory store when nothing is saved), the cache, and the worker, started by the
// first submitted job.
class SecretService {
public:
    explicit SecretService(job::ThreadStarter start = job::detached_starter());
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    // The store the jobs use; the first value set stays.
    hvx_core::SecretCell& store() { return *store_; }

    friend void submit(const std::shared_ptr<SecretService>& service, SecretJob job);
    friend void submit_queued(const std::shared_ptr<SecretService>& service, QueuedJob job);
    friend void set_cached_state(SecretService& service, std::string_view profile_id, SecretKind kind,
                                 SecretState state);
    friend SecretState cached_state(SecretService& service, std::string_view profile_id, SecretKind kind);

private:
    void start_worker(const std::shared_ptr<SecretService>& self);

    // Shared with the worker, which waits on it without holding the service.
    std::shared_ptr<hvx_core::SecretCell> store_ = std::make_shared<hvx_core::SecretCell>();
    std::mutex cache_mutex_;
    std::map<std::pair<std::string, SecretKind>, SecretState> cache_;
    std::once_flag worker_once_;
    std::optional<hvx_core::Sender<QueuedJob>> jobs_;
    job::ThreadStarter start_;
};

// A job as the worker's queue holds it: most jobs wait for the store first; the flush at exit only
// answers and waits for nothing but the jobs before it.
struct QueuedJob {
    SecretJob job;
    bool needs_store = true;
};

// Reads the entry, waiting for the store to be set; records Present or Absent on success and
// leaves the cache alone on a store error, whose text it returns unchanged.
hvx_core::Result<std::optional<hvx_core::Secret>> read_secret(SecretService& service, std::string_view profile_id,
                                                              SecretKind kind);
// Deletes the entry (one that does not exist counts as deleted); records Absent on success.
hvx_core::Status delete_secret(SecretService& service, std::string_view profile_id, SecretKind kind);

// Under the cache's lock, never touching the store: the window may call these every frame.
void set_cached_state(SecretService& service, std::string_view profile_id, SecretKind kind, SecretState state);
SecretState cached_state(SecretService& service, std::string_view profile_id, SecretKind kind);

// Starts the worker once per service and queues the job. A job that cannot be queued (the worker
// did not start) is dropped unrun, which closes its reply channel.
void submit(const std::shared_ptr<SecretService>& service, SecretJob job);
void submit_queued(const std::shared_ptr<SecretService>& service, QueuedJob job);

// A job queued on the worker when its holder lets go of it without `dismiss`: the clean-up of
// work the holder started and may give up before its answer (a save whose dialog went while the
// store was slow). Queued behind the jobs submitted before it, it runs once they have finished.
class JobOnGiveUp {
public:
    JobOnGiveUp() = default;
    JobOnGiveUp(std::shared_ptr<SecretService> service, SecretJob job);
    JobOnGiveUp(JobOnGiveUp&& other) noexcept;
    JobOnGiveUp& operator=(JobOnGiveUp&& other) noexcept;
    JobOnGiveUp(const JobOnGiveUp&) = delete;
    JobOnGiveUp& operator=(const JobOnGiveUp&) = delete;
    ~JobOnGiveUp() { give_up(); }

    // The work ended as its holder wanted: nothing is queued.
    void dismiss() { service_.reset(); }

private:
    void give_up();
    std::shared_ptr<SecretService> service_;
    SecretJob job_;
};

// How the flush at exit ended: every job queued before it ran, the worker is gone (it never
// started, or it ended), or the limit passed first (a job stuck in a slow store call).
enum class FlushEnd : std::uint8_t { Done = 0, WorkerGone = 1, TimedOut = 2 };

inline constexpr std::chrono::milliseconds flush_limit{3000};

// Queues a job that only answers, starting the worker if it never ran, and waits for its answer,
// for the worker's end or for `limit` of the steady clock, whichever comes first. The worker runs
// its jobs in order, so the answer means the jobs queued before have finished.
FlushEnd flush(const std::shared_ptr<SecretService>& service, std::chrono::milliseconds limit = flush_limit);

// The connect of a saved profile with a user-name or certificate login: reads its password or key
// passphrase and answers with live::connect_with's decision, then asks the window for a frame.
SecretJob connect_job(hvx_core::OneshotSender<live::ConnectReply> reply, store::Profile profile,
                      std::function<void()> wake);

// Which of a profile's two entries exist; a read that failed counts as absent.
struct Probe {
    bool password = false;
    bool key_passphrase = false;
    friend bool operator==(const Probe&, const Probe&) = default;
};
SecretJob probe_job(hvx_core::OneshotSender<Probe> reply, std::string profile_id, std::function<void()> wake);

// How the edit dialog of a saved profile starts: from the cache when both states are known;
// otherwise with both Absent and a probe to submit, whose answer the dialog takes when it comes.
struct DialogStates {
    SecretState password = SecretState::Absent;
    SecretState key_passphrase = SecretState::Absent;
    bool probe = false;
    friend bool operator==(const DialogStates&, const DialogStates&) = default;
};
DialogStates dialog_states(SecretService& service, std::string_view profile_id);

}  // namespace opc_ui::secrets

namespace opc_ui::store {

inline constexpr std::string_view log_target = "opc_ui::store";

// The job that removes both entries of a profile that uses neither any more: a deleted one, or
// one replaced by a profile for another server. Each entry is tried on its own, so a failure with
// the password does not leave the passphrase behind for good; each failure is one warning
// "could not remove the secrets of <whose>: ..." naming the profile, and nothing reaches the user.
secrets::SecretJob remove_profile_secrets(std::string profile_id, std::string whose = "a deleted profile");

}  // namespace opc_ui::store
