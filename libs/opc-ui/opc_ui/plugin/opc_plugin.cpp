// Building the plug-in and letting it go. The order matters: the settings and the saved
// connections first, then the PKI folder and the own certificate, then the engine, and the bench
// simulator only when the engine runs; last the view state and the first recordings scan. Nothing
// here aborts: a failure is a notice of the store, the start-up error or a log event.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/make_plugin.hpp>

namespace opc_ui {

namespace engine = opc_engine::engine;

OpcPlugin::OpcPlugin(const halvex::HostFolders& folders, Options options)
    : options_(std::move(options)),
      saved_{settings::Saver(load_settings(settings_path(config_dirs(folders))), settings_path(config_dirs(folders))),
             load_store(config_dirs(folders)), load_secrets(config_dirs(folders))} {
    const auto dirs = config_dirs(folders);
    start_engine_side(folders, dirs);
    recordings_ = recordings::make_recordings(recordings_folder(folders, options_.env), wake_.handle());
    recordings::start_scan(recordings_, options_.spawn);
}

void OpcPlugin::start_engine_side(const halvex::HostFolders& folders, const std::optional<ConfigDirs>& dirs) {
    const std::uint16_t port = plugin::bench_port(options_.env);
    live_.bench_security = plugin::bench_security(options_.env);
    const plugin::PkiFolder pki = plugin::pki_folder(dirs, folders.temporary);
    auto inputs = plugin::engine_inputs(pki, options_.node_name(), wake_.callback);
    plugin::Started started = plugin::start_threads(std::move(inputs), port, wake_.callback, options_.starters);
    live_.engine = std::move(started.engine);
    live_.bench_thread = std::move(started.bench);
    live_.bench.expected = started.bench_status.has_value();
    live_.bench.start = std::move(started.bench_status);
    live_.start_error = std::move(started.start_error);
}

OpcPlugin::~OpcPlugin() { shutdown(); }

void OpcPlugin::shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    live_.bench_thread.reset();
    live_.engine.reset();
    saved_.settings.finish();
}

std::unique_ptr<halvex::Protocol> make_plugin(const halvex::HostFolders& folders) {
    return std::make_unique<OpcPlugin>(folders);
}

}  // namespace opc_ui
