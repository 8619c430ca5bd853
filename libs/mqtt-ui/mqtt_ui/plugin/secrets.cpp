#include <mqtt_ui/plugin/secrets.hpp>

#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/session_config.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace mqtt_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;
using mqtt_engine::EngineCommand;

}  // namespace

Secrets::Secrets(SecretsParts parts) : parts_(std::move(parts)) {
    std::tie(reply_tx_, reply_rx_) = hvx_core::channel<WorkerReply>();
}

void Secrets::step(halvex::PluginCtx& ctx) {
    cell_->set(&ctx.secrets);
    start_worker();
    drain_replies(ctx);
}

std::optional<hvx_core::Secret> Secrets::cached(std::string_view id) const {
    if (auto found = cache_.find(id); found != cache_.end()) return found->second;
    return std::nullopt;
}

bool Secrets::read_password(const std::string& id) {
    if (!worker_.post(password_read(id, reply_tx_))) return false;
    password_reads_.insert(id);
    return true;
}

void Secrets::forget(halvex::PluginCtx& ctx, const std::string& id) {
    cache_.erase(id);
    // Kept until a worker runs: a password left behind in the keyring is a secret nobody can see
    // or remove from here any more.
    worker_.post_or_keep(delete_secrets_job(id, {password_secret_name(id), key_passphrase_secret_name(id)}, reply_tx_));
    cell_->set(&ctx.secrets);
    start_worker();
}

// Started once the store is known to the plug-in; a refused thread is tried again next frame.
void Secrets::start_worker() {
    // Without a connections file nothing reads passwords, but a deleted connection's secrets must
    // still go.
    if ((!parts_.connections_file && !worker_.has_kept()) || worker_.running()) return;
    (void)worker_.start(cell_);
}

// A password read came back: keep it and finish the connect it was read for, and the start of a
// recording that waited for that session. The read may have waited long on the keyring, so the
// connection is taken as it is now: one deleted meanwhile takes nothing (a new one of the same id
// must not inherit its password), and one edited meanwhile goes through the password guard again,
// as the plug-in's connect does.
void Secrets::drain_replies(halvex::PluginCtx& ctx) {
    std::vector<WorkerReply> replies;
    while (auto got = reply_rx_.try_recv()) replies.push_back(std::move(*got.value));
    for (WorkerReply& reply : replies) {
        if (reply.removal_failure) {
            parts_.notice(ctx, "The saved password was not removed", std::move(*reply.removal_failure), icons::x_circle);
            continue;
        }
        if (const auto read = password_reads_.find(reply.id); read != password_reads_.end()) password_reads_.erase(read);
        const auto& profiles = parts_.store.profiles;
        const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == reply.id; });
        if (p == profiles.end()) continue;
        std::optional<hvx_core::Secret> password;
        if (!reply.password) parts_.notice(ctx, "The saved password could not be read", reply.password.error(), icons::x_circle);
        else password = std::move(*reply.password);
        if (password && !cache_.contains(reply.id)) cache_.emplace(reply.id, *password);
        if (auto refused = password_guard(*p)) {
            dialogs::dialog_notice(ctx, "Not connected", std::move(*refused), icons::x_circle);
            continue;
        }
        if (!parts_.engine) continue;
        auto settings = validate_profile(*p, std::move(password));
        if (!settings) continue;
        parts_.engine->send(EngineCommand{EngineCommand::StartSession{std::move(*settings)}});
        parts_.password_arrived(reply.id);
    }
}

}  // namespace mqtt_ui::plugin
