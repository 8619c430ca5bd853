// What the shell draws around a Modbus connection: its explorer rows and search, its menu, the
// notices under its row, the crumbs and titles of its tabs, and the palette's Modbus entries.
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/utilities.hpp>
#include <mb_ui/plugin/view_states.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using A = explorer::ExplorerAction;

// Draws one menu entry and returns true when it was chosen, so each caller draws and handles an
// entry in a single `if`.
bool entry(tessel_ui::Ui& menu, std::string_view icon, std::string_view label, bool danger = false) {
    return tessel_ui::popup::chosen(widgets::menu_item(menu, icon, label, std::nullopt, danger, true, 2));
}

// These two read the summary held in a connection's status. tab_title works from the saved profile
// instead and tests its transport there.
bool is_simulator(const TransportSummary& t) { return std::holds_alternative<SimulatorSummary>(t.value); }
bool is_tcp(const TransportSummary& t) { return std::holds_alternative<TcpSummary>(t.value); }

// The engine's failure text of a failed link, when it reports one.
std::optional<std::string> failure_text(const PluginView& plugin, std::string_view id) {
    // The message is returned as a string of its own, because the state may only be looked at
    // while read_state runs the lambda. An unknown id and a link in any other state both give
    // nullopt, and connection_notices then falls back to the error class.
    return plugin.read_state([&](const mb_engine::shared::EngineState& s) -> std::optional<std::string> {
        const auto* m = s.connection(id);
        const auto* failed = m ? std::get_if<mb_engine::conn::ConnState::Failed>(&m->state.value) : nullptr;
        if (!failed) return std::nullopt;
        return failed->message;
    });
}

// Only the two transports that run over TCP are asked for an SSH hop. Every other transport, and a
// TCP one without `ssh`, gives nullopt, which leaves the bastion notice out.
std::optional<std::string> ssh_host(const mb_engine::ConnectionProfile& c) {
    if (const auto* tcp = std::get_if<mb_engine::TcpTransport>(&c.transport.value); tcp && tcp->ssh) return tcp->ssh->host;
    if (const auto* rot = std::get_if<mb_engine::RtuOverTcpTransport>(&c.transport.value); rot && rot->ssh)
        return rot->ssh->host;
    return std::nullopt;
}

// A serial link is named by its device path and RTU over TCP by its baud rate and line format.
// Other transports give nullopt, so their breadcrumbs have no part for the link.
std::optional<std::string> connection_crumb(const mb_engine::ConnectionProfile& c) {
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&c.transport.value)) return rtu->path;
    if (const auto* rot = std::get_if<mb_engine::RtuOverTcpTransport>(&c.transport.value))
        return fmt::format("{} {}", rot->line.baud, rot->line.fmt());
    return std::nullopt;
}

// Wraps a command string as a palette entry in the "Actions" group; choosing the entry is
// expressed by that string alone, so it must match what handles the command.
halvex::ProtocolAction palette_action(std::string title, std::string detail, std::string command, std::string_view icon) {
    return halvex::action_entry("Actions", std::move(title), std::move(detail), halvex::nav::Command{std::move(command)},
                                icon);
}

}  // namespace

// Shares explorer::rows with the filtered variant below, which differs only in passing the search
// text instead of an empty filter.
void ModbusPlugin::explorer_rows(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    explorer::rows(page_ctx(), ctx, id, {}, ui);
    link_local_simulator(*this);
}

void ModbusPlugin::explorer_rows_filtered(halvex::PluginCtx& ctx, std::string_view id, std::string_view filter,
                                          tessel_ui::Ui& ui) {
    explorer::rows(page_ctx(), ctx, id, filter, ui);
    link_local_simulator(*this);
}

// The match runs on the connection's status together with the loaded maps. An id without a status
// matches no filter, even when its profile is saved.
bool ModbusPlugin::connection_matches(std::string_view id, std::string_view filter) {
    const auto* status = statuses_.find(id);
    return status && explorer::connection_matches(*status, store_.maps, filter);
}

// Asks the saved profiles, not the statuses that the search and the menu use, so the two can
// differ for a connection that has one and not the other.
bool ModbusPlugin::has_connection(std::string_view id) { return store_.saved(id) != nullptr; }

// Draws the menu and carries out what was chosen in the same call. Entries that open a tab act at
// once through `open`, while the others put an action in `queue`, which is applied after the last
// entry is drawn.
void ModbusPlugin::connection_menu(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const auto* found = statuses_.find(id);
    if (!found) {
        link_local_simulator(*this);
        return;
    }
    // The status is taken by value, so the id and flags used below stay the same whatever opening
    // a tab or applying an action does to `statuses_`.
    const ConnectionStatus status = *found;
    std::vector<explorer::ExplorerAction> queue;
    auto open = [&](const proto::ViewTarget& target) { halvex::open_tab(ctx.requests, proto::tab_key(target, status.id)); };
    // A simulator gets its own page only; the bus, traffic, scan and address entries are for real
    // links. tab_title makes the same split and gives those tabs no title on a simulator.
    if (is_simulator(status.transport)) {
        if (entry(ui, icons::flask_conical, "Simulator")) open(proto::Simulator{});
    } else {
        if (entry(ui, icons::activity, is_tcp(status.transport) ? "Devices" : "Bus")) open(proto::Bus{});
        if (entry(ui, icons::arrow_left_right, "Traffic")) open(proto::Traffic{});
        if (entry(ui, icons::radar, "Scan unit IDs")) {
            open(proto::Scan{});
            // The tab may still show the address-range tool that a device's "Scan address ranges" chose.
            if (auto* scan = std::get_if<ScanViewState>(&view_state(page_ctx(), status.id, proto::Scan{})))
                scan->tool = ScanTool::UnitIds;
        }
        if (entry(ui, icons::binary, "Read or write an address…")) queue.push_back({A::AddressTool{status.id, std::nullopt}});
    }
    // `ctx.recording` is empty when nothing is being recorded. Only the label depends on this:
    // both wordings queue the same Record action, so telling start from stop is left to whoever
    // applies it.
    const bool recording = ctx.recording && *ctx.recording == status.id;
    if (entry(ui, icons::circle_dot, recording ? "Stop recording" : "Record this connection"))
        queue.push_back({A::Record{status.id}});
    widgets::separator(ui);
    if (entry(ui, icons::pencil, "Edit connection…")) queue.push_back({A::Edit{status.id}});
    if (entry(ui, icons::copy, "Duplicate")) queue.push_back({A::Duplicate{status.id}});
    // The error class is tested first, so a failed connection offers "Retry" even if `up` or
    // `serving` is set. Retry and Connect queue the same Connect action; one of the three entries
    // is drawn at a time.
    if (status.error_class) {
        if (entry(ui, icons::refresh_cw, "Retry")) queue.push_back({A::Connect{status.id}});
    } else if (status.up || status.serving) {
        if (entry(ui, icons::unplug, "Disconnect")) queue.push_back({A::Disconnect{status.id}});
    } else if (entry(ui, icons::plug, "Connect")) {
        queue.push_back({A::Connect{status.id}});
    }
    if (entry(ui, icons::trash_2, "Delete connection…", true)) queue.push_back({A::Delete{status.id}});
    for (const auto& action : queue) explorer::apply(page_ctx(), ctx.requests, action);
    link_local_simulator(*this);
}

// Builds the notices in the order they are listed: problems, SSH bastion, write restrictions, then
// the running link. A failed connection leaves early with its own two notices, and an id without a
// status gets none.
std::vector<halvex::ConnectionNotice> ModbusPlugin::connection_notices(std::string_view id) {
    const auto* status = statuses_.find(id);
    const auto* profile = store_.saved(id);
    if (!status) return {};
    using halvex::Tone;
    std::vector<halvex::ConnectionNotice> out;
    if (status->error_class) {
        // Prefers the engine's full message and falls back to the short error class, for instance
        // when the link is no longer in the Failed state by the time it is read.
        std::string text = failure_text(view(), id).value_or(*status->error_class);
        // A simulator's own address is the user's to change, on its page.
        if (is_simulator(status->transport) && *status->error_class == "port in use")
            text += "; set another TCP address in the Simulator tab";
        out.push_back({std::move(text), *status->error_class, std::nullopt, std::string(icons::alert_circle), Tone::Bad});
        // The third field carries the command: for the id "plc" it is "retry:plc". The prefix and
        // the id's place after the colon are what the receiver has to parse.
        out.push_back({"Retry: a first connect that fails waits for you", "Retry", fmt::format("retry:{}", id),
                       std::string(icons::refresh_cw), Tone::Muted});
        return out;
    }
    // Two faults and one alarm read "3 problems" in the Bad tone, while a single alarm reads "1
    // problem" in the Warning tone: one fault is enough to raise the tone.
    const std::uint64_t problems = status->faults + status->alarms;
    if (problems > 0)
        out.push_back({fmt::format("{} {}", problems, problems == 1 ? "problem" : "problems"), std::nullopt, std::nullopt,
                       std::string(icons::alert_triangle), status->faults > 0 ? Tone::Bad : Tone::Warning});
    // The host comes from the saved profile, which may be absent although a status exists, hence
    // the check.
    if (profile)
        if (auto host = ssh_host(*profile))
            out.push_back({fmt::format("Through the SSH bastion {}", *host), std::nullopt, std::nullopt,
                           std::string(icons::network), Tone::Muted});
    // Read-only wins over live plant: with no writes on offer, the notice about how writes are
    // confirmed would have no use.
    if (status->read_only)
        out.push_back({"Read-only: every write is hidden", std::nullopt, std::nullopt, std::string(icons::eye), Tone::Muted});
    else if (status->live_plant)
        out.push_back({"Live plant: writes ask for the register name", std::nullopt, std::nullopt, std::string(icons::lock),
                       Tone::Muted});
    // A link that is neither up nor serving gets no line here. A simulator that is up but not
    // serving reads "Stopped".
    if (status->up || status->serving) {
        const std::string summary = transport_summary(status->transport);
        if (is_simulator(status->transport))
            out.push_back({fmt::format("{} · {}", status->serving ? "Serving" : "Stopped", summary), std::nullopt,
                           std::nullopt, std::string(icons::minus), Tone::LitOther});
        else
            out.push_back({fmt::format("Polling · {}", summary), std::nullopt, std::nullopt, std::string(icons::minus),
                           Tone::Lit});
    }
    return out;
}

// Returns nullopt when the key does not parse or when what the tab shows is gone: its connection,
// its device or its map file. breadcrumbs relies on this too and leaves out the title part then.
std::optional<halvex::TabTitle> ModbusPlugin::tab_title(const halvex::TabKey& tab) {
    const auto target = proto::parse_tab_key(tab);
    if (!target) return std::nullopt;
    const auto* c = tab.target ? store_.saved(*tab.target) : nullptr;
    // The Device branch below uses `c` without a null check, so bound_to_connection has to hold
    // for Device targets.
    if (proto::bound_to_connection(*target) && !c) return std::nullopt;
    const bool simulator = c && c->transport.is_simulator();
    const bool tcp = c && std::holds_alternative<mb_engine::TcpTransport>(c->transport.value);
    return std::visit(
        [&](const auto& t) -> std::optional<halvex::TabTitle> {
            using T = std::decay_t<decltype(t)>;
            using Title = halvex::TabTitle;
            if constexpr (std::is_same_v<T, proto::Device>) {
                auto d = std::find_if(c->devices.begin(), c->devices.end(), [&](const auto& d) { return d.unit == t.unit; });
                if (d == c->devices.end()) return std::nullopt;
                return Title{icons::cpu, fmt::format("unit {} · {}", t.unit, d->name)};
            } else if constexpr (std::is_same_v<T, proto::Simulator>) {
                // `simulator` is also false when `c` is null, so this one test covers a missing
                // connection as well.
                if (!simulator) return std::nullopt;
                return Title{icons::flask_conical, "Simulator"};
            } else if constexpr (std::is_same_v<T, proto::Map>) {
                if (!store_.maps.contains(t.file)) return std::nullopt;
                // The map page's edits live in its view state; the shell leaves Ctrl+S to the page
                // while they are unsaved.
                const auto* kept = view_memory_.find(ViewStateKey{std::nullopt, *target});
                // A map page without remembered state leaves `doc` null, and the tab then counts
                // as saved.
                const auto* doc = kept ? std::get_if<MapEditorState>(kept) : nullptr;
                return Title{icons::file_json, t.file, doc && doc->unsaved};
            } else if constexpr (std::is_same_v<T, proto::Recordings>) {
                return Title{icons::circle_dot, "Recordings"};
            } else {
                // All remaining targets belong to real links. The last `else` takes whatever type
                // is not named before it, so a newly added target would be titled "Any address"
                // until it gets a branch.
                if (simulator) return std::nullopt;
                if constexpr (std::is_same_v<T, proto::Bus>) return Title{icons::activity, tcp ? "Devices" : "Bus"};
                else if constexpr (std::is_same_v<T, proto::Traffic>) return Title{icons::arrow_left_right, "Traffic"};
                else if constexpr (std::is_same_v<T, proto::Scan>) return Title{icons::radar, "Scan"};
                else return Title{icons::binary, "Any address"};
            }
        },
        *target);
}

std::vector<halvex::Crumb> ModbusPlugin::breadcrumbs(const halvex::TabKey& tab) {
    const auto target = proto::parse_tab_key(tab);
    if (!target) return {};
    std::vector<halvex::Crumb> out;
    const auto title = tab_title(tab);
    // The connection counts only when it has both a status and a saved profile; otherwise `c` is
    // null and the tab falls through to the single title crumb at the end.
    const auto* c = tab.target && statuses_.find(*tab.target) ? store_.saved(*tab.target) : nullptr;
    // The parts run from the link to the page: unit 3 on a serial link gives the device path, then
    // "unit 3". The Bus page adds no part of its own.
    if (c && proto::bound_to_connection(*target)) {
        if (auto crumb = connection_crumb(*c)) out.push_back({*crumb, icons::activity, true, true});
        if (const auto* device = std::get_if<proto::Device>(&*target))
            out.push_back({fmt::format("unit {}", device->unit), icons::cpu, true, true});
        else if (!std::holds_alternative<proto::Bus>(*target) && title)
            out.push_back({title->title, title->icon, false, false});
        return out;
    }
    // Tabs that are not tied to a connection get their title as the only crumb; the first flag is
    // set for a map alone.
    if (title) out.push_back({title->title, title->icon, std::holds_alternative<proto::Map>(*target), false});
    return out;
}

std::optional<halvex::ProtocolAction> ModbusPlugin::address_action() {
    return palette_action("Read or write a Modbus address…", "any unit, any table, no map needed", "address", icons::binary);
}

std::optional<halvex::ProtocolAction> ModbusPlugin::simulator_action() {
    return palette_action("Start the Modbus simulator", "RTU + TCP on 127.0.0.1:5020", "simulator", icons::flask_conical);
}

}  // namespace mb_ui::plugin
