// The plug-in's saved passwords: the passwords read this run, the reads on their way for connects
// that wait for them, and the worker that runs the secret-store jobs off the UI thread. A password
// that arrives finishes the connect it was read for. It owns the worker, its reply channel, the cache
// and the reads; the rest it works on belongs to the plug-in and is handed in by reference.
#pragma once

#include <mqtt_ui/plugin/secret_cache.hpp>
#include <mqtt_ui/plugin/secret_jobs.hpp>
#include <mqtt_ui/store/store.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/secret_store.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace mqtt_ui::plugin {

// What the secrets read and use of the plug-in's.
struct SecretsParts {
    const store::Store& store;
    const std::optional<mqtt_engine::engine::EngineHandle>& engine;
    // Without a connections file nothing reads passwords.
    const std::optional<std::filesystem::path>& connections_file;
    // A toast with `glyph`.
    std::function<void(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string_view glyph)> notice;
    // The connection's session was asked for with its saved password.
    std::function<void(std::string_view id)> password_arrived;
};

class Secrets {
public:
    explicit Secrets(SecretsParts parts);
    Secrets(const Secrets&) = delete;
    Secrets& operator=(const Secrets&) = delete;

    // The frame's turn: the application's secret store taken, the worker started once it is known
    // (a refused thread is tried again next frame), and the answers that came back taken.
    void step(halvex::PluginCtx& ctx);
    // The password read this run for connection `id`, if any.
    std::optional<hvx_core::Secret> cached(std::string_view id) const;
    // Queues the read of connection `id`'s saved password; false when no worker runs yet.
    bool read_password(const std::string& id);
    // A deleted connection: its cached password forgotten and its saved secrets removed (kept until
    // a worker runs).
    void forget(halvex::PluginCtx& ctx, const std::string& id);
    // Lets go of the worker without waiting: a read still running finishes on its own.
    void stop() { worker_.stop(std::chrono::milliseconds(0)); }

    SecretCache& cache() { return cache_; }
    // Connections whose connect waits for their saved password (one entry per read on its way).
    const std::multiset<std::string, std::less<>>& password_reads() const { return password_reads_; }

private:
    void start_worker();
    void drain_replies(halvex::PluginCtx& ctx);

    SecretsParts parts_;
    // The process-wide store, known from the first tick; the worker reaches it through here.
    std::shared_ptr<hvx_core::SecretCell> cell_ = std::make_shared<hvx_core::SecretCell>();
    SecretsWorker worker_;
    // Every job answers here; the step drains it.
    hvx_core::Sender<WorkerReply> reply_tx_;
    hvx_core::Receiver<WorkerReply> reply_rx_;
    SecretCache cache_;
    std::multiset<std::string, std::less<>> password_reads_;
};

}  // namespace mqtt_ui::plugin
