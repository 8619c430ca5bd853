/*
 * Builds the closures that read or erase a connection's secrets and queues them on one worker
 * thread. A job carries its own id, names and reply sender and is given the store only when it
 * runs, so making one touches no keyring. While no worker runs, post refuses a job and
 * post_or_keep holds it for start to hand over.
 */
#include <mqtt_ui/plugin/secret_jobs.hpp>

#include <fmt/format.h>


namespace mqtt_ui::plugin {

std::string password_secret_name(std::string_view id) { return fmt::format("mqtt/{}/password", id); }

SecretJob password_read(std::string id, hvx_core::Sender<WorkerReply> reply) {
    return [id = std::move(id), reply = std::move(reply)](hvx_core::SecretStore& store) {
        reply.send(WorkerReply{id, store.read(password_secret_name(id))});
    };
}

std::string key_passphrase_secret_name(std::string_view id) { return fmt::format("mqtt/{}/client-key-passphrase", id); }

// Success sends nothing: Secrets::drain_replies takes a reply without removal_failure for a
// password read.
SecretJob delete_secrets_job(std::string id, std::vector<std::string> names, hvx_core::Sender<WorkerReply> reply) {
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
    if (!store || !*store || !worker_.start()) return false;
    // Set before the kept jobs are posted, since post copies this pointer into each one.
    store_ = *store;
    for (SecretJob& job : kept_) post(std::move(job));
    kept_.clear();
    return true;
}

bool SecretsWorker::post(SecretJob job) {
    return running() && worker_.post([job = std::move(job), secrets = store_] { job(*secrets); });
}

void SecretsWorker::post_or_keep(SecretJob job) {
    // Passes a copy, so the job is still whole to keep when post refuses it.
    if (post(job)) return;
    kept_.push_back(std::move(job));
}

void SecretsWorker::stop(std::chrono::milliseconds bound) { worker_.stop(bound); }

}  // namespace mqtt_ui::plugin
