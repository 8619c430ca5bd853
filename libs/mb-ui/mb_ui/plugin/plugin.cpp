/*
 * Ties the plug-in together: the constructor loads the saved connections, starts the engine and
 * hands it the list, and the remaining methods answer the application from the store, the cached
 * statuses or the engine's state. Calls that can leave work behind, such as run_command and
 * decode_view, first apply the queued actions and then send the engine's commands. Finished saves
 * are reported back through take_saves, and shutdown writes what is left before it stops the
 * engine.
 */
#include <mb_ui/plugin/plugin.hpp>

#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/plugin/make_plugin.hpp>
#include <mb_ui/map_editor/editor.hpp>
#include <mb_ui/proto/palette.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/secret_jobs.hpp>
#include <mb_ui/proto/decoder_samples.hpp>
#include <mb_ui/proto/status_segment.hpp>
#include <mb_ui/proto/tags.hpp>

#include <hvx_core/initials.hpp>
#include <hvx_core/log.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;
using halvex::LinkState;
using mb_engine::engine::Command;

// The order settles overlapping flags: a status that is both up and failed is Connected, and one
// that failed while connecting is Failed.
LinkState link_of(const ConnectionStatus& s) {
    if (s.serving) return LinkState::Serving;
    if (s.up) return LinkState::Connected;
    if (s.failed) return LinkState::Failed;
    if (s.connecting) return LinkState::Connecting;
    return LinkState::NotConnected;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// store must come before the host link, which takes its maps folder, and both before the save
// queue; recordings_ also needs engine_ to exist for its command queue.
ModbusPlugin::ModbusPlugin(const Folders& folders, PluginOptions options)
    : store_(store::ConnectionStore::load(folders.data, folders.maps, folders.recordings)),
      host_(store_.maps_dir),
      saves_(store_, std::move(options.store_write), repaint_waker(host_.repaint_cell())),
      recordings_(recordings::FlowParts{engine_.commands(), store_, host_.repaint_cell(),
                                        [this](const auto& look) { engine_.read_state(look); },
                                        [this](const std::string& id) { connect_on_open(page_ctx(), id); }},
                  std::move(options.spawn_scan)),
      view_memory_(std::move(options.env)),
      secret_jobs_(std::move(options.spawn_secrets), options.secret_wait) {
    // Lets the store write its list through the save queue. This lambda and those handed to
    // recordings_ hold `this`, so the plug-in must stay at one address for its whole life.
    store_.write_list = [this](const std::filesystem::path& file, std::string text) { return saves_.write_now(file, std::move(text)); };
    // The application's store reaches the plug-in with the first frame; until then SSH lookups wait.
    store_.secrets = std::make_shared<SecretCell>();
    // Without the engine the rest of the constructor still runs, so the store, settings and
    // statuses are usable on their own.
    if (options.start_engine) {
        mb_engine::transport::Env links;
        links.known_hosts = store_.known_hosts_file();
        // The lookup keeps its own shared pointer to the cell, so the cell has to be made first.
        // Replacing store_.secrets later would leave the engine waiting on the old one.
        links.secret_lookup = ssh_secret_source(store_.secrets, options.secret_wait);
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = store_.maps_dir;
        inputs.repaint = repaint_waker(host_.repaint_cell());
        inputs.transport = std::move(links);
        inputs.timing = options.timing;
        auto started = mb_engine::engine::EngineHandle::start(std::move(inputs));
        // A failed start is logged and not fatal: the saved connections can still be listed and
        // edited.
        if (!started) {
            HVX_ERROR("modbus", fmt::format("engine did not start: {}", started.error()), {"folder", store_.data_dir.string()});
        } else {
            engine_.run(std::move(*started));
            std::vector<Command> first;
            // The connections go in ahead of the polling switch. This batch bypasses the command
            // queue and link_commands, which starts or holds simulators only for starts and
            // upserts and so would leave these commands as they are.
            for (const auto& c : store_.connections) first.push_back(Command{Command::Add{c}});
            first.push_back(Command{Command::SetPolling{store_.settings.polling}});
            engine_.send(std::move(first));
        }
    }
    if (store_.load_notice) {
        HVX_WARN("store", fmt::format("some saved Modbus data could not be read: {}", *store_.load_notice),
                 {"folder", store_.data_dir.string()});
        // Cleared once logged, so the same notice is not reported again.
        store_.load_notice.reset();
    }
    settings_.polling = store_.settings.polling;
    settings_.notation = store_.settings.notation;
    // Gives connections() and problem_rows() statuses to read before the first status_bar call.
    statuses_.refresh(store_.connections, engine_);
}

ModbusPlugin::~ModbusPlugin() = default;

std::unique_ptr<halvex::Protocol> make_plugin(const halvex::HostFolders& folders) {
    return std::make_unique<ModbusPlugin>(folders_in(folders));
}

halvex::Glyph ModbusPlugin::icon() const { return halvex::protocol_icon(halvex::ProtocolKind::Modbus); }

std::string_view ModbusPlugin::blurb() const { return halvex::protocol_blurb(halvex::ProtocolKind::Modbus); }

std::vector<halvex::ConnectionSummary> ModbusPlugin::connections() {
    std::vector<halvex::ConnectionSummary> out;
    out.reserve(store_.connections.size());
    for (const auto& c : store_.connections) {
        // A connection the last refresh did not cover has no status yet and is listed as
        // NotConnected.
        const ConnectionStatus* status = statuses_.find(c.id);
        out.push_back(halvex::ConnectionSummary{c.id, c.name, hvx_core::initials::initials(c.name), c.color, c.site, c.live_plant,
                                                c.read_only, halvex::ProtocolKind::Modbus,
                                                status ? link_of(*status) : LinkState::NotConnected});
    }
    return out;
}

// A simulator opens on its own page and other connections on the bus page. An unknown id gives no
// tab, which problem_rows relies on to leave a row without a target.
std::optional<halvex::TabKey> ModbusPlugin::default_item(std::string_view id) {
    const auto* c = store_.saved(id);
    if (!c) return std::nullopt;
    if (c->transport.is_simulator()) return proto::tab_key(proto::Simulator{}, id);
    return proto::tab_key(proto::Bus{}, id);
}

void ModbusPlugin::tab_closed(const halvex::TabKey& tab) {
    // A key that does not parse has no view state here and is ignored.
    if (const auto target = proto::parse_tab_key(tab)) view_memory_.close(ViewStateKey{tab.target, *target}, settings_.notation);
}

// Map editors are the only views with edits to save; one outlives its tab while it has them.
bool ModbusPlugin::has_unsaved_edits() { return view_memory_.has_unsaved_edits(settings_.notation); }

std::vector<halvex::ProblemRow> ModbusPlugin::problem_rows() {
    std::vector<halvex::ProblemRow> out;
    for (const auto& p : statuses_.problems()) {
        halvex::ProblemRow row;
        row.connection_id = p.connection_id;
        row.subject = p.connection_name;
        row.title = p.title;
        row.detail = p.detail;
        row.note = p.subject;
        // A problem tied to a unit opens that unit's page, so unit 5 leads to Device{5}; one
        // without a unit opens the connection's default page.
        const auto key = p.unit ? std::optional(proto::tab_key(proto::Device{*p.unit}, p.connection_id))
                                : default_item(p.connection_id);
        if (key) row.target = halvex::OpenTab{*key};
        row.level = p.severity == Severity::Fault   ? halvex::ProblemLevel::Error
                    : p.severity == Severity::Alarm ? halvex::ProblemLevel::Warning
                                                    : halvex::ProblemLevel::Info;
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<halvex::StatusSegment> ModbusPlugin::status_bar(const halvex::ConnectionSummary* active, const halvex::TabKey& tab) {
    // connections() and problem_rows() do not refresh; they show what the latest refresh left.
    statuses_.refresh(store_.connections, engine_);  // cheap when the engine's state has not moved
    const auto* connection = active ? statuses_.find(active->id) : nullptr;
    return proto::status_segments(connection, proto::parse_tab_key(tab), settings_.polling);
}

std::optional<halvex::NotationChoice> ModbusPlugin::notation_options() {
    // These ids must match the ones set_notation accepts, or the choice shown could not be set
    // again.
    const std::string current = settings_.notation == mb_core::Notation::OneBased ? "1" : settings_.notation == mb_core::Notation::Modicon ? "x" : "0";
    return halvex::NotationChoice{{{"0", "Protocol (0-based)"}, {"1", "1-based"}, {"x", "4xxxx"}}, current, "Address notation"};
}

// An unknown id returns early, leaving both the settings in memory and the saved ones untouched.
void ModbusPlugin::set_notation(std::string_view option_id) {
    if (option_id == "0") settings_.notation = mb_core::Notation::ZeroBased;
    else if (option_id == "1") settings_.notation = mb_core::Notation::OneBased;
    else if (option_id == "x") settings_.notation = mb_core::Notation::Modicon;
    else return;
    store_.save_settings(settings_);
}

std::vector<halvex::ProtocolAction> ModbusPlugin::actions() { return proto::palette_actions(view()); }

std::vector<halvex::SectionAction> ModbusPlugin::section_actions(halvex::SideSection section,
                                                                 std::optional<std::string_view> id) {
    // The action belongs to the Project section as a whole, so a call for one item in it gets
    // none.
    if (section != halvex::SideSection::Project || id) return {};
    return {halvex::SectionAction{"New map", "newmap", icons::file_plus, false}};
}

std::vector<halvex::ProblemRow> ModbusPlugin::project_documents() {
    return explorer::map_documents(store_.maps, store_.connections);
}

std::vector<halvex::ProtocolAction> ModbusPlugin::recording_rows() {
    std::vector<halvex::ProtocolAction> out;
    for (const auto& r : recordings_.scan().entries()) {
        // Each row is tied to a saved connection, so recordings without one, or whose connection
        // was deleted, are left out.
        if (!r.connection || !store_.saved(*r.connection)) continue;
        halvex::ProtocolAction row;
        row.section = "Recordings";
        row.title = r.stem;
        const std::string detail = recordings::recording_detail(r);
        const auto started = recordings::format_started(r);
        row.detail = started ? fmt::format("{} · {}", *started, detail) : detail;
        row.connection = r.connection;
        // The stem travels inside the command text: a recording with stem "pump" gives
        // "recording:pump".
        row.command = halvex::nav::Command{"recording:" + r.stem};
        row.icon = icons::file_text;
        row.mono = true;
        out.push_back(std::move(row));
    }
    return out;
}

std::optional<halvex::ProtocolAction> ModbusPlugin::discover_action() { return proto::discover_entry(); }

hvx_core::Status ModbusPlugin::move_connection(halvex::PluginCtx&, std::string_view id, std::string_view site_id) {
    const auto* saved = store_.saved(id);
    if (!saved) return hvx_core::fail(std::string("no saved connection has this id"));
    // Works on a copy, so a failed write leaves the saved connection as it was.
    auto moved = *saved;
    moved.site = std::string(site_id);
    // The application wants the outcome now: the write waits behind the queued ones. A move that is
    // not written is reported as not done: the store keeps the connection in the site the file
    // still gives it.
    auto stored = store_.upsert(std::move(moved));
    if (stored) statuses_.mark_dirty();
    return stored;
}

std::vector<halvex::DecoderInfo> ModbusPlugin::decoders() { return proto::decoders(); }

std::vector<halvex::DecoderSample> ModbusPlugin::decoder_samples() { return proto::sample_frames(store_); }

std::optional<std::string> ModbusPlugin::detect_frame(std::span<const std::uint8_t> bytes) { return ops::detect_framing(bytes); }

void ModbusPlugin::decode_view(halvex::PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                               tessel_ui::Ui& ui) {
    const decoder::DecoderInputs inputs{&ui.colours(), &store_.maps, settings_.notation};
    decoder::show(ui, inputs, view_memory_.decoder(), decoder_id, bytes);
    // Actions come first, so any engine commands they queue are sent by the next line in the same
    // call.
    actions_.apply(ctx.requests);
    link_local_simulator(*this);
}

hvx_core::Result<halvex::Reading> ModbusPlugin::read_tag(const halvex::project::ProjectTag& tag) {
    const auto* address = std::get_if<halvex::project::ModbusAddress>(&tag.address);
    if (!address) return hvx_core::fail(std::string());
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // Two clocks are passed: wall time in milliseconds, with a clock set before 1970 clamped to 0,
    // and the engine's own time in microseconds.
    const proto::tags::Clocks clocks{std::max<std::int64_t>(0, now.count()), mb_engine::shared::engine_now_us()};
    return engine_.read_state([&](const mb_engine::shared::EngineState& s) -> hvx_core::Result<halvex::Reading> {
        // Looks in the engine's state, not the store, so a saved connection the engine does not
        // list gives no reading. The pointer is used only inside this callback; the reading leaves
        // by value.
        const auto* connection = s.connection(tag.connection);
        if (!connection) return hvx_core::fail(std::string());
        return proto::tags::read(*connection, *address, settings_.notation, clocks);
    });
}

std::string ModbusPlugin::address_text(const halvex::project::ProjectTag& tag) {
    const auto* address = std::get_if<halvex::project::ModbusAddress>(&tag.address);
    return address ? proto::tags::label(view(), tag.connection, *address) : std::string();
}

std::optional<halvex::SourceView> ModbusPlugin::describe_address(const halvex::project::ProjectTag& tag) {
    const auto* address = std::get_if<halvex::project::ModbusAddress>(&tag.address);
    return address ? proto::tags::source_view(view(), tag.connection, *address) : std::nullopt;
}

std::vector<halvex::project::ProjectTag> ModbusPlugin::address_candidates(std::string_view id) {
    return proto::tags::candidates(view(), id);
}

hvx_core::Result<halvex::project::ProjectTag> ModbusPlugin::parse_address(halvex::PluginCtx&, std::string_view connection_id,
                                                                          std::string_view text) {
    auto address = proto::tags::parse(view(), connection_id, text);
    // Text that does not parse passes the parser's own message on to the caller.
    if (!address) return hvx_core::fail(std::move(address.error()));
    return proto::tags::tag_at(view(), connection_id, *address);
}

void ModbusPlugin::run_command(halvex::PluginCtx& ctx, std::string_view command) {
    ops::run_command(*this, ctx, command);
    actions_.apply(ctx.requests);
    link_local_simulator(*this);
}

PluginView ModbusPlugin::view() const { return {store_, host_, settings_, statuses_, recordings_, dialogs_, engine_}; }

// Adds to the read side from view() the queues and stores that pages and callbacks may change. The
// values are positional and must follow the order of ViewSink's fields.
ViewCtx ModbusPlugin::page_ctx() {
    return {view(), ViewSink{engine_.commands(), actions_.outbox(), dialogs_, store_, saves_, statuses_, recordings_,
                             view_memory_, secret_jobs_, host_}};
}

void ModbusPlugin::take_saves() {
    // Takes the finished saves into a local list before running callbacks, so one that asks for
    // another save does not disturb this loop.
    auto outcomes = saves_.take();
    if (outcomes.empty()) return;
    // Failed saves mark the statuses too, since the callbacks receive the outcome whether or not
    // the write succeeded.
    statuses_.mark_dirty();
    ViewCtx view = page_ctx();
    for (auto& outcome : outcomes)
        if (outcome.then) outcome.then(outcome.written, view);
}

void ModbusPlugin::shutdown() {
    // Settings are saved before the wait for pending writes, and the engine stops last, even when
    // that wait runs out.
    store_.save_settings(settings_);
    // The saves asked for last still reach the disk; a writer that hangs does not hold the exit up.
    saves_.finish(std::chrono::seconds(5));
    engine_.stop();
}

}  // namespace mb_ui::plugin
