// The MQTT plug-in's dialog host: the one open MQTT dialog, drawn once per frame after the central
// page, and what it produced in that frame handed on: engine commands sent in the order they were
// queued, notices to the application, and the dialog kept, closed or replaced. Opening a dialog
// replaces the open one; there is never more than one.
#pragma once

#include <mqtt_ui/connection_dialog/dialog.hpp>
#include <mqtt_ui/connection_dialog/form.hpp>
#include <mqtt_ui/connection_dialog/test.hpp>
#include <mqtt_ui/publish/state.hpp>
#include <mqtt_ui/sparkplug/rebirth_dialog.hpp>
#include <mqtt_ui/discovery/search.hpp>
#include <mqtt_ui/subscriptions/subscribe_dialog.hpp>
#include <mqtt_ui/plugin/secret_cache.hpp>
#include <mqtt_ui/proto/certificates.hpp>
#include <mqtt_ui/store/store.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/secret_store.hpp>
#include <hvx_core/worker_thread.hpp>

#include <tessel_ui/context.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mqtt_ui::dialogs {

using MqttDialog = std::variant<subscriptions::SubscribeDialog, connection_dialog::ConnectionDialog, publish::PublishDialog, sparkplug::RebirthDialog, discovery::DiscoverDialog>;

// What the host uses of the plug-in for one frame.
struct HostEnv {
    halvex::PluginCtx& ctx;  // sites, the ids taken elsewhere, the request list, the frame time
    store::Store& store;
    const mqtt_engine::engine::EngineHandle* engine = nullptr;  // none: commands are dropped
    plugin::SecretCache& secret_cache;
    proto::CertCache& cert_cache;  // a saved connection's entry goes, so that its certificate file is read again
    hvx_core::SecretStore* secrets = nullptr;  // none: a typed password is kept in the cache only
    std::function<hvx_core::Status(std::string_view id)> connect;
    std::function<void(std::string id)> note_connect_requested;
};

// The dialogs' secret-store jobs, each on its own "mqtt-secrets" thread: writing a saved password, and
// reading the saved password of a connection opened for editing (so that its test can log in).
// They run one after another in the order they were started, so a later save of a password is the
// one the store keeps however long an earlier one waits in the keyring. Their answers are taken at
// a later frame. A job may outlive the plug-in (it is left running at exit past a bound), so it
// holds the store it was given by shared ownership.
class SecretJobs {
public:
    struct ReadAnswer {
        std::string id;
        hvx_core::Result<std::optional<hvx_core::Secret>> password;
    };

    void write(hvx_core::SecretStore& secrets, std::string name, hvx_core::Secret password);
    void read(hvx_core::SecretStore& secrets, std::string id, std::string name);
    // The failed writes' texts and the reads' answers that arrived since the last call.
    std::vector<std::string> take_write_failures();
    std::vector<ReadAnswer> take_reads();
    // Waits up to `bound` for every job to end.
    bool join_for(std::chrono::milliseconds bound);

private:
    struct Answers {
        std::mutex mutex;
        std::deque<std::string> write_failures;
        std::deque<ReadAnswer> reads;
        std::condition_variable turn_ended;
        std::uint64_t turn = 0;  // the start number of the job whose turn it is; under `mutex`
    };
    void start(std::function<void(Answers&)> job);
    std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
    std::uint64_t started_ = 0;  // jobs started so far
    std::vector<hvx_core::WorkerThread> workers_;
};

class DialogHost {
public:
    std::optional<dialogs::MqttDialog> dialog;
    std::uint64_t next_request = 1;  // numbers commands and test sessions
    SecretJobs secret_jobs;

    void show(tessel_ui::Context& ui, HostEnv& env);

    // Opens the connection dialog on a saved connection (an id no profile has opens a new one), or
    // on a new connection in `site`, else the first of the application's sites, else "bench". The
    // saved password of an edited connection is read unless `secret_cache` holds it.
    void open_connection(const std::vector<store::Profile>& profiles, std::optional<std::string_view> id,
                         std::optional<std::string_view> site, const halvex::PluginCtx& ctx,
                         const plugin::SecretCache& secret_cache);
    // Opens the subscribe dialog for a saved connection that is not read-only; false otherwise.
    bool open_subscribe(const std::vector<store::Profile>& profiles, std::string_view id);
};

// The notice a dialog raises.
void dialog_notice(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string_view glyph);

}  // namespace mqtt_ui::dialogs
