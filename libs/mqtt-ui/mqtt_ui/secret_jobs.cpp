/*
 * Builds jobs that read or erase a connection's secrets and runs them one after another on a
 * single worker thread, away from the caller. Jobs travel to the worker over a channel, and
 * results come back through the reply sender each job carries. Jobs handed to post_or_keep before
 * the worker runs are held back, and start sends them on.
 */
#include <mqtt_ui/secret_jobs.hpp>

#include <fmt/format.h>

#include <system_error>

namespace mqtt_ui::proto {

// The id "a1" gives "mqtt/a1/password". Changing the pattern would leave secrets stored under the
// old name unfound.
std::string password_secret_name(std::string_view id) { return fmt::format("mqtt/{}/password", id); }

SecretJob password_read(std::string id, hvx_core::Sender<WorkerReply> reply) {
    return [id = std::move(id), reply = std::move(reply)](hvx_core::SecretStore& store) {
        reply.send(WorkerReply{id, store.read(password_secret_name(id))});
    };
}

std::string key_passphrase_secret_name(std::string_view id) { return fmt::format("mqtt/{}/client-key-passphrase", id); }

SecretJob delete_secrets_job(std::string id, std::vector<std::string> names, hvx_core::Sender<WorkerReply> reply) {
    // Stops at the first name that cannot be erased and reports that error; the names after it are
    // not tried. Full success sends no reply.
    return [id = std::move(id), names = std::move(names), reply = std::move(reply)](hvx_core::SecretStore& store) {
        for (const std::string& name : names) {
            if (auto erased = store.erase(name); !erased) {
                reply.send(WorkerReply{id, std::optional<hvx_core::Secret>{}, erased.error()});
                return;
            }
        }
    };
}

bool SecretsWorker::start(std::shared_ptr<const hvx_core::SecretCell> cell) {
    if (running()) return true;
    const auto store = cell->get();
    // Without a store the kept jobs stay where they are, so start can be called again later.
    if (!store || !*store) return false;
    auto [tx, rx] = hvx_core::channel<SecretJob>();
    try {
        thread_.emplace(std::string(secrets_thread), [rx = std::make_shared<hvx_core::Receiver<SecretJob>>(std::move(rx)),
                                                      secrets = *store] {
            while (auto job = rx->recv()) (*job.value)(*secrets);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Set only once the thread exists, so after a failed start post still returns false and
    // post_or_keep goes on keeping.
    jobs_ = std::move(tx);
    for (SecretJob& job : kept_) jobs_->send(std::move(job));
    kept_.clear();
    return true;
}

bool SecretsWorker::post(SecretJob job) const { return jobs_ && jobs_->send(std::move(job)); }

void SecretsWorker::post_or_keep(SecretJob job) {
    // Sends a copy, so the job is still whole for the list below if the channel refuses it.
    if (jobs_ && jobs_->send(job)) return;
    kept_.push_back(std::move(job));
}

void SecretsWorker::stop(std::chrono::milliseconds bound) {
    // Dropping the sender comes first: it lets the worker's recv loop end, where otherwise the
    // join would wait out its bound.
    jobs_.reset();
    if (!thread_) return;
    if (!thread_->join_for(bound)) thread_->detach();
    thread_.reset();
}

}  // namespace mqtt_ui::proto
