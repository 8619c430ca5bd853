#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/plugin/make_plugin.hpp>

#include <mqtt_ui/proto/breadcrumbs.hpp>
#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/host_paths.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui/plugin/session_config.hpp>

#include <mqtt_engine/recording/start.hpp>
#include <mqtt_engine/session_task.hpp>
#include <mqtt_engine/sim/sim.hpp>
#include <mqtt_engine/sim/sim_config.hpp>

#include <hvx_core/initials.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/thread.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <system_error>
#include <tuple>

namespace mqtt_ui::plugin {
namespace {

namespace engine = mqtt_engine::engine;
namespace icons = tessel_ui::icons;

// The options' worker starter, else one that starts a detached thread of that name (false when the
// system refuses one).
recordings::RecordingsShelf::Spawn worker_starter(recordings::RecordingsShelf::Spawn given) {
    if (given) return given;
    return [](std::string_view name, std::function<void()> body) {
        try {
            hvx_core::spawn_named(std::string(name), std::move(body)).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    };
}

// The options' monotonic clock, else the steady clock.
std::function<std::chrono::steady_clock::time_point()> monotonic_clock(std::function<std::chrono::steady_clock::time_point()> given) {
    if (given) return given;
    return [] { return std::chrono::steady_clock::now(); };
}
using mqtt_engine::EngineCommand;

}  // namespace

MqttPlugin::MqttPlugin(Paths paths, PluginOptions options)
    : paths_(std::move(paths)),
      // The topic maps sit beside the connections file ("<config>/mqtt/maps").
      maps_(paths_.connections_file ? std::optional(paths_.connections_file->parent_path() / "maps") : std::nullopt),
      dialogs_(std::make_unique<dialogs::DialogHost>()),
      secrets_(SecretsParts{
          .store = store_,
          .engine = link_.engine,
          .connections_file = paths_.connections_file,
          .notice = [this](halvex::PluginCtx& ctx, std::string title, std::string detail,
                           std::string_view glyph) { Toasts::show(ctx, std::move(title), std::move(detail), glyph); },
          .password_arrived = [this](std::string_view id) { recordings_.password_arrived(id); },
      }),
      simulator_(simulator::FollowParts{
          .store = store_,
          .engine = link_.engine,
          .connect =
[this](const std::string& id) { return connections_.ask(id); },
          .raise = [this](std::string title, std::string detail,
                          std::string_view glyph) { window_.toasts.keep(std::move(title), std::move(detail), glyph); },
      }),
      recordings_(recordings::FlowParts{
          .store = store_,
          .engine = link_.engine,
          .folder = paths_.recordings,
          .password_reads = secrets_.password_reads(),
          .connect =
[this](const std::string& id) { (void)connections_.ask(id); },
          .notice = [this](halvex::PluginCtx& ctx, std::string title, std::string detail) { Toasts::show(ctx, std::move(title), std::move(detail)); },
          .spawn = worker_starter(options.spawn),
          .clock = monotonic_clock(options.clock),
      }),
      pages_(PagesParts{
          .store = store_,
          .engine = link_.engine,
          .tab_views = views_.tabs,
          .sessions = link_.sessions,
          .maps = maps_,
          .gateway_problems = views_.gateway_problems,
          .notation = views_.notation,
          .cert_cache = views_.certificates,
          .recordings = recordings_,
          .recordings_folder = paths_.recordings,
          .exports = exports_,
      }) {
    store_ = store::load_connections_file(paths_.connections_file);
    if (store_.load_error) window_.toasts.keep("Saved MQTT connections could not be read", *store_.load_error, icons::alert_circle);
    if (store_.id_notice) window_.toasts.keep("Some MQTT connections were not loaded", *store_.id_notice, icons::alert_circle);
    if (!options.start_engine) return;

    engine::StartInputs inputs;
    inputs.session_task = mqtt_engine::session::run_session;
    inputs.repaint = hvx_core::repaint_waker(window_.repaint);
    inputs.timing.stop_wait = options.shutdown_wait;
    // The engine keeps the port of its bench broker to itself; the plug-in needs it to point the
    // simulator's connection at the broker.
    inputs.sim_starter = [port = simulator_.port_cell()](const std::shared_ptr<const mqtt_engine::SimConfig>& config,
                                            asio::any_io_executor executor) {
        auto started = mqtt_engine::sim::start(config, std::move(executor));
        if (started) port->store((*started)->port());
        return started;
    };
    inputs.recording_starter = mqtt_engine::recording::start_recording;
    auto started = engine::EngineHandle::start(std::move(inputs));
    // Without an engine nothing else works: that is said first, before the store's notices.
    if (started) link_.engine.emplace(std::move(*started));
    else window_.toasts.keep("MQTT is unavailable", started.error(), icons::x_circle, true);
}

MqttPlugin::~MqttPlugin() { shutdown(); }

halvex::Glyph MqttPlugin::icon() const { return halvex::protocol_icon(halvex::ProtocolKind::Mqtt); }

std::vector<halvex::ConnectionSummary> MqttPlugin::connections() {
    std::vector<halvex::ConnectionSummary> out;
    for (const store::Profile& p : store_.profiles) {
        halvex::ConnectionSummary s;
        s.id = p.id;
        s.name = p.name;
        s.initials = p.initials;
        s.color = p.color;
        s.site = p.site;
        s.live_plant = p.safety == store::Safety::Live;
        s.read_only = p.safety == store::Safety::ReadOnly;
        s.kind = halvex::ProtocolKind::Mqtt;
        if (s.initials.empty()) s.initials = hvx_core::initials::initials(p.name);
        s.state = connections_.state(p.id);
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<halvex::TabKey> MqttPlugin::default_item(std::string_view id) {
    if (std::none_of(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& p) { return p.id == id; }))
        return std::nullopt;
    return proto::tab_key(WorkspaceTab::Session, id);
}

namespace {

// A recording tab keeps its label while something knows its folder: the tab's own reading, the
// last listing of the recordings folder, or the folder on disk. A folder deleted while nothing
// knows it has no label.
bool recording_known(const recordings::RecordingsShelf& shelf, const std::filesystem::path& dir, const std::string& folder_text) {
    const std::filesystem::path named(folder_text);
    const std::filesystem::path path = named.is_absolute() ? named : dir / named;
    const std::string key = recordings::folder_key(path);
    if (shelf.loads().contains(key)) return true;
    const auto& listed = shelf.entries();
    if (std::any_of(listed.begin(), listed.end(), [&](const recordings::RecordingEntry& e) {
            return recordings::folder_key(e.folder) == key || recordings::recording_name(e.folder, e.manifest.name) == folder_text;
        }))
        return true;
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::optional<halvex::TabTitle> MqttPlugin::tab_title(const halvex::TabKey& tab) {
    if (tab.kind == "recording" && tab.item) {
        if (!recording_known(recordings_.shelf(), paths_.recordings, *tab.item)) return std::nullopt;
        return halvex::TabTitle{icons::circle_dot, recordings::recording_name(*tab.item, *tab.item)};
    }
    if (const auto parsed = proto::parse_tab_key(tab); parsed && parsed->first == WorkspaceTab::Map) {
        const auto& maps = maps_.maps();
        const auto map = std::find_if(maps.begin(), maps.end(), [&](const topic_maps::TopicMap& m) {
            return m.id == parsed->second || m.name == parsed->second;
        });
        if (map == maps.end()) return std::nullopt;
        return halvex::TabTitle{halvex::Glyph("\uE36B"), fmt::format("{}{}", map->id, topic_maps::map_extension), map->dirty};
    }
    // The shell shows the connection's name under the title: the title names the page.
    const auto parsed = proto::parse_tab_key(tab);
    if (!parsed) return std::nullopt;
    const auto p = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& x) { return x.id == parsed->second; });
    if (p == store_.profiles.end() || (parsed->first == WorkspaceTab::Sim && !p->sim)) return std::nullopt;
    const proto::PageTitle page = proto::page_title(parsed->first);
    return halvex::TabTitle{page.icon, std::string(page.text)};
}

void MqttPlugin::tab_closed(const halvex::TabKey& tab) {
    const auto parsed = proto::parse_tab_key(tab);
    if (parsed && parsed->first == WorkspaceTab::Packets) views_.tabs.packets_closed(parsed->second);
    if (tab.kind == "recording" && tab.item) {
        // Closed and opened again, a recording is read again: it may have grown meanwhile.
        recordings_.shelf().closed(*tab.item);
    }
}

bool MqttPlugin::has_unsaved_edits() { return maps_.has_unsaved_edits(); }

void MqttPlugin::run_command(halvex::PluginCtx& ctx, std::string_view command) {
    if (auto parsed = commands::parse(command)) actions_.run(ctx, *parsed);
}

std::optional<halvex::NotationChoice> MqttPlugin::notation_options() {
    halvex::NotationChoice choice;
    choice.title = "Payload view";
    choice.options = {{"decoded", "Decoded"}, {"text", "Text"}, {"hex", "Hex"}};
    choice.current = views_.notation == PayloadNotation::Decoded ? "decoded" : views_.notation == PayloadNotation::Text ? "text" : "hex";
    return choice;
}

void MqttPlugin::set_notation(std::string_view id) {
    if (auto value = commands::notation_value(id)) views_.notation = *value;
}


void MqttPlugin::open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) { actions_.open_connection(ctx, id); }

void MqttPlugin::open_in_site(halvex::PluginCtx& ctx, std::string_view site_id) {
    dialogs_->open_connection(store_.profiles, std::nullopt, site_id, ctx, secrets_.cache());
}

hvx_core::Status MqttPlugin::move_connection(halvex::PluginCtx&, std::string_view id, std::string_view site_id) {
    const auto p = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    if (p == store_.profiles.end()) return hvx_core::fail("no saved connection has this id");
    store::Profile before = *p;
    store::Profile copy = before;
    copy.site = std::string(site_id);
    auto saved = store_.upsert(std::move(copy));
    // The move is reported as not done: the connection stays in the site the file still gives it
    // (the upsert replaced it in place, so `p` still points at it).
    if (!saved) *p = std::move(before);
    return saved;
}

void MqttPlugin::show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    dialogs::HostEnv env{.ctx = ctx,
                         .store = store_,
                         .engine = link_.engine ? &*link_.engine : nullptr,
                         .secret_cache = secrets_.cache(),
                         .cert_cache = views_.certificates,
                         .secrets = &ctx.secrets,
                         .connect = [this](std::string_view id) { return connections_.connect(id); },
                         .note_connect_requested = [this](std::string id) { connections_.note_asked(id); }};
    dialogs_->show(ui.ctx(), env);
}

// The engine gets a bounded time to end its sessions and recordings; a stuck engine is given up so
// that the program still exits. A password read still running is left to finish on its own.
void MqttPlugin::shutdown() {
    if (link_.shut_down) return;
    link_.shut_down = true;
    link_.engine.reset();  // closes, waits at most `shutdown_wait`, then gives the thread up
    dialogs_->secret_jobs.join_for(std::chrono::milliseconds(500));  // a password being saved
    secrets_.stop();
}

std::unique_ptr<halvex::Protocol> make_plugin(const halvex::HostFolders& folders) {
    return std::make_unique<MqttPlugin>(paths_in(folders));
}

}  // namespace mqtt_ui::plugin
