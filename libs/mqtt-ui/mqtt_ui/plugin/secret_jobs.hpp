// Saved passwords off the UI thread: the application's secret store may ask the desktop's keyring
// over D-Bus, which can take long. The "mqtt-secrets" worker runs the plug-in's secret-store jobs one
// at a time, in the order they were queued; each job answers, if at all, on the plug-in's reply
// channel, which the tick drains.
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>
#include <hvx_core/secret_store.hpp>
#include <hvx_core/job_worker.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::plugin {

inline constexpr std::string_view secrets_thread = "mqtt-secrets";

// One answer of a password read: the value (possibly absent) or why the read failed.
struct WorkerReply {
    std::string id;
    hvx_core::Result<std::optional<hvx_core::Secret>> password;
    // Set by the removal of a deleted connection's secrets when the store refused it.
    std::optional<std::string> removal_failure = std::nullopt;
};

using SecretJob = std::function<void(hvx_core::SecretStore&)>;

// "mqtt/{id}/password".
std::string password_secret_name(std::string_view id);

// "mqtt/{id}/client-key-passphrase".
std::string key_passphrase_secret_name(std::string_view id);

// The job that reads the saved password of connection `id` and answers on `reply`.
SecretJob password_read(std::string id, hvx_core::Sender<WorkerReply> reply);
// The job that removes the entries `names` of the deleted connection `id`, stopping at the first
// failure, which it answers on `reply`; a missing entry is no failure.
SecretJob delete_secrets_job(std::string id, std::vector<std::string> names, hvx_core::Sender<WorkerReply> reply);

class SecretsWorker {
public:
    SecretsWorker() = default;
    SecretsWorker(const SecretsWorker&) = delete;
    SecretsWorker& operator=(const SecretsWorker&) = delete;
    ~SecretsWorker() { stop(std::chrono::milliseconds(0)); }

    // Starts the thread with the store the (filled) cell points at. False when the cell is still
    // empty or the system refuses a thread; nothing is kept then, and a later call may try again.
    bool start(std::shared_ptr<const hvx_core::SecretCell> cell);
    bool running() const { return worker_.running(); }
    // Queues a job without waiting; false when no worker runs (the job is dropped).
    bool post(SecretJob job);
    // Queues a job that must not be lost: kept here while no worker runs, and handed to the worker
    // when it starts.
    void post_or_keep(SecretJob job);
    bool has_kept() const { return !kept_.empty(); }
    // Lets go of the job channel, so the thread ends after the jobs already queued; waits up to
    // `bound` for that, then gives the thread up.
    void stop(std::chrono::milliseconds bound);

private:
    hvx_core::JobWorker worker_{std::string(secrets_thread)};
    std::shared_ptr<hvx_core::SecretStore> store_;
    std::vector<SecretJob> kept_;
};

}  // namespace mqtt_ui::plugin
