#include <opc_ui/secrets/secrets.hpp>

#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <chrono>
#include <utility>

namespace opc_ui::secrets {
namespace {

// How long the worker waits for the store at a time before it looks whether its service is gone,
// and how long a read waits at a time (it is called only once the store is there, or by tests).
constexpr std::chrono::milliseconds store_wait_slice{200};

std::shared_ptr<hvx_core::SecretStore> wait_for_store(const hvx_core::SecretCell& cell) {
    for (;;)
        if (auto store = cell.wait_for(store_wait_slice); store && *store) return *store;
}

void wake_window(const std::function<void()>& wake) {
    if (wake) wake();
}

// The worker's loop: jobs one at a time, in order. It waits for the store before it takes hold of
// the service, so a store that never comes keeps no service alive; once every sender is gone (the
// service went) or the service cannot be taken any more, it ends and whatever is still queued is
// dropped unrun.
void run_jobs(hvx_core::Receiver<QueuedJob>& jobs, const std::weak_ptr<SecretService>& service,
              const std::shared_ptr<hvx_core::SecretCell>& store) {
    while (auto queued = jobs.recv()) {
        if (queued.value->needs_store)
            while (!store->wait_for(store_wait_slice))
                if (service.expired()) return;
        const std::shared_ptr<SecretService> held = service.lock();
        if (!held) return;
        queued.value->job(*held);
    }
}

}  // namespace

std::string_view entry_word(SecretKind kind) {
    return kind == SecretKind::Password ? "password" : "key-passphrase";
}

std::string entry_name(std::string_view profile_id, SecretKind kind) {
    return fmt::format("opcua/{}/{}", profile_id, entry_word(kind));
}

std::optional<SecretKind> entry_kind_of(const store::Login& login) {
    if (std::holds_alternative<store::UserName>(login)) return SecretKind::Password;
    if (std::holds_alternative<store::Certificate>(login)) return SecretKind::KeyPassphrase;
    return std::nullopt;
}

SecretService::SecretService(job::ThreadStarter start) : start_(std::move(start)) {}

void SecretService::start_worker(const std::shared_ptr<SecretService>& self) {
    auto [tx, rx] = hvx_core::channel<QueuedJob>();
    // The body is copied into a std::function, so the receiver travels behind a shared pointer.
    auto jobs = std::make_shared<hvx_core::Receiver<QueuedJob>>(std::move(rx));
    std::weak_ptr<SecretService> weak = self;
    auto body = [jobs = std::move(jobs), weak = std::move(weak), store = store_] { run_jobs(*jobs, weak, store); };
    if (auto started = start_(std::string(secrets_thread), std::move(body)); !started)
        HVX_WARN(log_target, fmt::format("the secret worker did not start: {}", started.error()));
    // Kept even when no worker runs: with the receiver gone, every later job is dropped at once.
    jobs_ = std::move(tx);
}

void submit(const std::shared_ptr<SecretService>& service, SecretJob job) { submit_queued(service, {std::move(job)}); }

void submit_queued(const std::shared_ptr<SecretService>& service, QueuedJob job) {
    std::call_once(service->worker_once_, [&] { service->start_worker(service); });
    // A job that cannot be queued is destroyed here, which closes its reply channel.
    (void)service->jobs_->send(std::move(job));
}

JobOnGiveUp::JobOnGiveUp(std::shared_ptr<SecretService> service, SecretJob job)
    : service_(std::move(service)), job_(std::move(job)) {}

JobOnGiveUp::JobOnGiveUp(JobOnGiveUp&& other) noexcept
    : service_(std::exchange(other.service_, nullptr)), job_(std::move(other.job_)) {}

JobOnGiveUp& JobOnGiveUp::operator=(JobOnGiveUp&& other) noexcept {
    if (this != &other) {
        give_up();
        service_ = std::exchange(other.service_, nullptr);
        job_ = std::move(other.job_);
    }
    return *this;
}

void JobOnGiveUp::give_up() {
    if (auto service = std::exchange(service_, nullptr); service && job_) submit(service, std::move(job_));
}

FlushEnd flush(const std::shared_ptr<SecretService>& service, std::chrono::milliseconds limit) {
    auto [reply, answer] = hvx_core::oneshot<bool>();
    submit_queued(service, {[reply = std::move(reply)](SecretService&) mutable { (void)std::move(reply).send(true); },
                            false});
    switch (answer.recv_for(limit).status) {
        case hvx_core::RecvStatus::Value: return FlushEnd::Done;
        case hvx_core::RecvStatus::Disconnected: return FlushEnd::WorkerGone;
        case hvx_core::RecvStatus::Empty: break;
    }
    return FlushEnd::TimedOut;
}

hvx_core::Result<std::optional<hvx_core::Secret>> read_secret(SecretService& service, std::string_view profile_id,
                                                              SecretKind kind) {
    const auto store = wait_for_store(service.store());
    auto value = store->read(entry_name(profile_id, kind));
    if (value) set_cached_state(service, profile_id, kind, *value ? SecretState::Present : SecretState::Absent);
    return value;
}

hvx_core::Status delete_secret(SecretService& service, std::string_view profile_id, SecretKind kind) {
    const auto store = wait_for_store(service.store());
    auto erased = store->erase(entry_name(profile_id, kind));
    if (erased) set_cached_state(service, profile_id, kind, SecretState::Absent);
    return erased;
}

void set_cached_state(SecretService& service, std::string_view profile_id, SecretKind kind, SecretState state) {
    std::lock_guard lock(service.cache_mutex_);
    service.cache_[{std::string(profile_id), kind}] = state;
}

SecretState cached_state(SecretService& service, std::string_view profile_id, SecretKind kind) {
    std::lock_guard lock(service.cache_mutex_);
    const auto it = service.cache_.find({std::string(profile_id), kind});
    return it == service.cache_.end() ? SecretState::Unchecked : it->second;
}

SecretJob connect_job(hvx_core::OneshotSender<live::ConnectReply> reply, store::Profile profile, std::function<void()> wake) {
    return [reply = std::move(reply), profile = std::move(profile), wake = std::move(wake)](
               SecretService& service) mutable {
        const auto secret =
            read_secret(service, profile.id, entry_kind_of(profile.login).value_or(SecretKind::KeyPassphrase));
        (void)std::move(reply).send(live::connect_with(profile, secret));
        wake_window(wake);
    };
}

SecretJob probe_job(hvx_core::OneshotSender<Probe> reply, std::string profile_id, std::function<void()> wake) {
    return [reply = std::move(reply), id = std::move(profile_id), wake = std::move(wake)](
               SecretService& service) mutable {
        const auto present = [&](SecretKind kind) {
            const auto read = read_secret(service, id, kind);
            return read && read->has_value();
        };
        Probe probe;
        probe.password = present(SecretKind::Password);
        probe.key_passphrase = present(SecretKind::KeyPassphrase);
        (void)std::move(reply).send(probe);
        wake_window(wake);
    };
}

DialogStates dialog_states(SecretService& service, std::string_view profile_id) {
    const SecretState password = cached_state(service, profile_id, SecretKind::Password);
    const SecretState passphrase = cached_state(service, profile_id, SecretKind::KeyPassphrase);
    if (password == SecretState::Unchecked || passphrase == SecretState::Unchecked) return {.probe = true};
    return {password, passphrase, false};
}

}  // namespace opc_ui::secrets

namespace opc_ui::store {

secrets::SecretJob remove_profile_secrets(std::string profile_id, std::string whose) {
    return [id = std::move(profile_id), whose = std::move(whose)](secrets::SecretService& service) {
        for (const auto kind : {secrets::SecretKind::Password, secrets::SecretKind::KeyPassphrase})
            if (auto erased = secrets::delete_secret(service, id, kind); !erased)
                HVX_WARN(log_target, fmt::format("could not remove the secrets of {}: {}", whose, erased.error()),
                         {"profile", id});
    };
}

}  // namespace opc_ui::store
