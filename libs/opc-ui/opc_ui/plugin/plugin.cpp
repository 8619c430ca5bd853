// Building the plug-in and letting it go. The order matters: the settings and the saved
// connections first, then the PKI folder, then the engine, which settles the own certificate
// before its first command, and the bench simulator only when the engine runs; last the view
// state, the first recordings scan, the recent watch lists and the first snapshot. Nothing here
// aborts: a failure is a notice of the store, the start-up error or a log event. Below, the
// engine's inputs and the start of its and the bench's threads (plugin/start_up.hpp).
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui/plugin/make_plugin.hpp>
#include <opc_ui/plugin/start_up.hpp>

#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/pki/own_certificate.hpp>

#include <fmt/format.h>

#include <exception>
#include <utility>

namespace opc_ui::plugin {

OpcPlugin::OpcPlugin(const halvex::HostFolders& folders, PluginOptions options)
    : options_(std::move(options)),
      settings_(load_settings(settings_path(config_dirs(folders))), settings_path(config_dirs(folders))) {
    const auto dirs = config_dirs(folders);
    live_.store = load_store(dirs);
    live_.secrets = load_secrets(dirs);
    live_.wake = window_.wake.callback;
    start_engine_side(folders, dirs);
    recordings_ = recordings::make_recordings(recordings_folder(folders, options_.env), window_.wake.handle());
    recordings::start_scan(recordings_, options_.spawn);
    // A recording tab reads from the folder the list shows, and wakes the window when it is read.
    pages_.recording_loads.dir = recordings_.folder.value_or(std::filesystem::path());
    pages_.recording_loads.repaint = window_.wake.handle();
    flows_.watch_lists.load_recent(settings_.settings().recent_watch);
    frame::refresh_snapshot(live_, snapshot_);
}

void OpcPlugin::start_engine_side(const halvex::HostFolders& folders, const std::optional<ConfigDirs>& dirs) {
    const std::uint16_t port = simulator::bench_port(options_.env);
    bench_.security = simulator::bench_security(options_.env);
    const trust::PkiFolder pki = trust::pki_folder(dirs ? std::optional(dirs->base) : std::nullopt, folders.temporary);
    if (!pki.error) flows_.trust.set_pki_root(pki.root);
    // A first start makes the own key on the engine's side: the first page is drawn meanwhile.
    auto inputs = deferred_engine_inputs(pki, options_.node_name(), window_.wake.callback);
    Started started = start_threads(std::move(inputs), port, window_.wake.callback, options_.starters);
    if (started.engine) live::attach_engine(live_, std::move(*started.engine));
    bench_.thread = std::move(started.bench);
    live_.bench_expected = started.bench_status.has_value();
    live_.bench_start = std::move(started.bench_status);
    live_.start_error = std::move(started.start_error);
}

OpcPlugin::~OpcPlugin() { shutdown(); }

// What the user changed goes first: the settings, the saved connections and the secret-store
// writes queued before the exit. The shell calls nothing afterwards, so the bench simulator and the
// engine stop here too, the bench first.
void OpcPlugin::shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    settings_.finish();
    workspace_writer_.finish(live_.store);
    // A connection dialog still waiting for its save queues the removal of what that save wrote:
    // it goes before the flush, so that the flush waits for that removal too.
    frame_.dialog.reset();
    if (live_.secrets) secret_flush_ = secrets::flush(live_.secrets, options_.secret_flush_limit);
    bench_.thread.reset();
    live_.engine.reset();
}

std::unique_ptr<halvex::Protocol> make_plugin(const halvex::HostFolders& folders) {
    return std::make_unique<OpcPlugin>(folders);
}

namespace engine = opc_engine::engine;
namespace sim = opc_engine::sim;

engine::StartInputs deferred_engine_inputs(const trust::PkiFolder& pki, const simulator::NodeName& node,
                                          std::function<void()> wake) {
    engine::StartInputs inputs;
    inputs.repaint = std::move(wake);
    inputs.pki_root = pki.root;
    inputs.pki_temporary = pki.temporary;
    // The certificate is settled with this machine's names, not the engine's own default.
    inputs.prepare_certificate = false;
    if (pki.error) {
        inputs.own_certificate_error = *pki.error;
        return inputs;
    }
    inputs.own_certificate_job = [root = pki.root, uri = simulator::application_urn(node),
                                  host = simulator::certificate_host(node)] {
        return opc_engine::pki::ensure_own_certificate(root, uri, host);
    };
    return inputs;
}

Started start_threads(engine::StartInputs inputs, std::uint16_t bench_port, std::function<void()> wake,
                      const Starters& starters) {
    Started started;
    auto handle = starters.engine(std::move(inputs));
    if (!handle) {
        started.start_error = fmt::format("The engine did not start: {}", handle.error());
        return started;
    }
    started.engine.emplace(std::move(*handle));
    auto [status_tx, status_rx] = hvx_core::channel<sim::BenchStatus>();
    try {
        started.bench = starters.bench(sim::bench_config(bench_port), std::move(status_tx), std::move(wake));
        started.bench_status.emplace(std::move(status_rx));
    } catch (const std::exception& e) {
        started.start_error = fmt::format("The bench simulator did not start: the simulator's thread did not start: {}",
                                          e.what());
    }
    return started;
}

std::string_view Bench::user_name() const {
    return setup ? std::string_view(setup->login.user_name) : std::string_view{};
}


}  // namespace opc_ui::plugin
