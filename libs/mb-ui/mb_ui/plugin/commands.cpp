#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/writes/open_write.hpp>

#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/views/register_tables.hpp>
#include <mb_ui/plugin/secret_jobs.hpp>
#include <mb_ui/proto/tags.hpp>
#include <mb_ui/plugin/utilities.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <mb_core/decoder.hpp>
#include <mb_core/frame.hpp>
#include <mb_core/map.hpp>

#include <hvx_core/log.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace mb_ui::plugin::ops {
namespace {

namespace icons = tessel_ui::icons;
using Command = mb_engine::engine::Command;

template <class T>
std::optional<T> unsigned_number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const mb_engine::ConnectionProfile* find(const std::vector<mb_engine::ConnectionProfile>& saved, std::string_view id) {
    auto it = std::find_if(saved.begin(), saved.end(), [&](const auto& c) { return c.id == id; });
    return it == saved.end() ? nullptr : &*it;
}

void open_view(std::vector<halvex::PluginRequest>& requests, const proto::ViewTarget& target,
               std::optional<std::string_view> connection) {
    halvex::open_tab(requests, proto::tab_key(target, connection));
}

// "kind:address:unit:connection"; without the kind, the register at that address in any table.
void select_register(ModbusPlugin& plugin, std::string_view argument, std::vector<halvex::PluginRequest>& requests) {
    const std::size_t head = argument.find(':');
    const auto kind = head == std::string_view::npos ? std::nullopt : views::kind_named(argument.substr(0, head));
    if (kind) argument.remove_prefix(head + 1);
    const std::size_t first = argument.find(':');
    if (first == std::string_view::npos) return;
    const std::size_t second = argument.find(':', first + 1);
    const auto address = unsigned_number<std::uint16_t>(argument.substr(0, first));
    const auto unit = unsigned_number<std::uint8_t>(
        argument.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    if (!address || !unit) return;
    const std::string_view connection = second == std::string_view::npos ? std::string_view() : argument.substr(second + 1);
    open_view(requests, proto::Device{*unit}, connection);
    auto& state = view_state(plugin.page_ctx(), connection, proto::Device{*unit});
    if (auto* device = std::get_if<DeviceViewState>(&state)) {
        device->page = device::Page::Registers;
        device->register_address = *address;
        device->register_kind = kind;
    }
}

void read_now(ModbusPlugin& plugin, const halvex::TabKey* active) {
    if (!active) return;
    const auto target = proto::parse_tab_key(*active);
    const auto* device = target ? std::get_if<proto::Device>(&*target) : nullptr;
    if (!device || !active->target) return;
    plugin.page_ctx().sink.send(Command{Command::ReadNow{device->unit, *active->target}});
}

void address_tool(ModbusPlugin& plugin, halvex::PluginCtx& ctx, std::string_view argument) {
    std::optional<std::string_view> named;
    std::optional<std::uint8_t> unit;
    if (!argument.empty()) {
        const std::size_t colon = argument.find(':');
        named = argument.substr(0, colon);
        if (named->empty()) named.reset();
        if (colon != std::string_view::npos) unit = unsigned_number<std::uint8_t>(argument.substr(colon + 1));
    }
    const auto connection = address_tool_connection(named, plugin.view().store().connections, ctx.active_tab);
    if (!connection) {
        push_toast(ctx.requests, "No Modbus connection", "Add one first: the address tool reads through a connection",
                   std::string(icons::alert_circle));
        return;
    }
    open_address_view(plugin.page_ctx(), ctx.requests, *connection, unit);
}

void new_connection_form(ModbusPlugin& plugin, bool scan_ports) {
    // A fresh form in place of whatever Modbus dialog was open.
    connection_dialog::ConnectionForm form;
    form.scan_ports = scan_ports;
    plugin.page_ctx().sink.show_connection_dialog(connection_dialog::NewConnDialog::open(std::move(form)));
}

void open_recordings(ModbusPlugin& plugin, std::vector<halvex::PluginRequest>& requests, std::string_view focus) {
    open_view(requests, proto::Recordings{}, std::nullopt);
    if (auto* state = std::get_if<RecordingsState>(&view_state(plugin.page_ctx(), std::nullopt, proto::Recordings{})))
        state->focus = std::string(focus);
}

}  // namespace

halvex::project::ProjectTag tag_prefill(const PluginView& plugin, const std::string& connection,
                                        const halvex::project::ModbusAddress& address) {
    for (auto& tag : proto::tags::candidates(plugin, connection))
        if (tag.address == halvex::project::TagAddress{address}) return std::move(tag);
    return proto::tags::tag_at(plugin, connection, address);
}

void open_connection_pages(ModbusPlugin& plugin, std::vector<halvex::PluginRequest>& requests, const std::string& id) {
    plugin.page_ctx().sink.mark_status_stale();
    const auto* saved = plugin.view().saved(id);
    if (!saved) return;
    connect_on_open(plugin.page_ctx(), id);
    if (saved->transport.is_simulator()) open_view(requests, proto::Simulator{}, id);
    else open_view(requests, proto::Bus{}, id);
    if (!saved->devices.empty()) open_view(requests, proto::Device{saved->devices.front().unit}, id);
    requests.push_back(halvex::request::RevealConnection{id});
}

std::optional<std::string> detect_framing(std::span<const std::uint8_t> bytes) {
    namespace frame = mb_core::frame;
    if (frame::check_rtu(bytes)) return "mb-rtu";
    if (bytes.size() >= frame::mbap_min_frame && frame::check_mbap(bytes)) return "mb-tcp";
    return std::nullopt;
}

void open_in_decoder(const std::vector<mb_engine::ConnectionProfile>& saved, std::vector<halvex::PluginRequest>& requests,
                     std::optional<std::string_view> connection, std::string_view text) {
    auto bytes = mb_core::decoder::parse_hex(text);
    if (!bytes) return;
    std::string decoder;
    if (const auto* c = connection ? find(saved, *connection) : nullptr)
        decoder = std::holds_alternative<mb_engine::TcpTransport>(c->transport.value) ? "mb-tcp" : "mb-rtu";
    else
        decoder = detect_framing(*bytes).value_or("mb-rtu");
    requests.push_back(halvex::request::OpenDecoder{std::move(decoder), std::move(*bytes)});
}

std::optional<std::string> address_tool_connection(std::optional<std::string_view> named,
                                                   const std::vector<mb_engine::ConnectionProfile>& saved,
                                                   const halvex::TabKey* active) {
    if (named) return std::string(*named);
    if (active && active->target && proto::parse_tab_key(*active))
        if (const auto* c = find(saved, *active->target); c && !c->transport.is_simulator()) return c->id;
    for (const auto& c : saved)
        if (!c.transport.is_simulator()) return c.id;
    return std::nullopt;
}

void new_map(ModbusPlugin& plugin) {
    std::string file;
    for (std::uint64_t n = 1;; ++n) {
        file = fmt::format("new-map-{}.mbmap.json", n);
        if (!plugin.view().store().maps.contains(file)) break;
    }
    mb_core::Map map;
    map.title = "New map";
    map.address_base = 0;
    map.max_per_read = 64;
    // The map's tab opens once the file is there.
    plugin.page_ctx().sink.save_map(file, map, [file](const hvx_core::Status& saved, ViewCtx& view) {
        if (!saved) return view.sink.toast("Map not created", saved.error(), icons::alert_circle);
        view.sink.mark_status_stale();
        view.sink.request(halvex::OpenTab{proto::tab_key(proto::Map{file}, std::nullopt)});
    });
}

void open_simulator(ModbusPlugin& plugin, std::vector<halvex::PluginRequest>& requests) {
    const PluginView view = plugin.view();
    ViewSink sink = plugin.page_ctx().sink;
    const auto& list = view.store().connections;
    auto it = std::find_if(list.begin(), list.end(), [](const auto& c) { return c.transport.is_simulator(); });
    std::string id;
    if (it != list.end()) {
        id = it->id;
    } else {
        auto examples = store::example_connections();
        if (examples.empty()) return;
        auto& example = examples.front();
        // The user's own connection, or another protocol's, may hold the example's id already.
        example.id = slug(view.store(), example.id);
        // An unsaved simulator still starts, for this session only; the user is told.
        sink.save_connection(example, [id = example.id](const hvx_core::Status& saved, ViewCtx& view) {
            if (saved) return;
            HVX_WARN("store", fmt::format("simulator not saved: {}", saved.error()), {"id", id});
            view.sink.toast("Simulator not saved", saved.error(), icons::x_circle);
        });
        sink.send(Command{Command::Add{example}});
        sink.mark_status_stale();
        id = example.id;
    }
    sink.send(Command{Command::Start{id}});
    open_view(requests, proto::Simulator{}, id);
    requests.push_back(halvex::request::RevealConnection{id});
}

void delete_connection(ModbusPlugin& plugin, const std::string& id) {
    const PluginView view = plugin.view();
    const auto* found = view.saved(id);
    if (!found) return;
    // The view memory lives as long as the plug-in, which runs the outcome.
    auto removed = [deleted = *found, memory = &plugin.view_memory()](const hvx_core::Status& written, ViewCtx& view) {
        const std::string& id = deleted.id;
        if (!written) {
            HVX_WARN("store", fmt::format("connection not deleted: {}", written.error()), {"id", id});
            return view.sink.toast("Connection not deleted", written.error(), icons::x_circle);
        }
        if (has_ssh_tunnel(deleted.transport)) {
            // The store may not be open yet and may block on D-Bus: the worker waits, never this thread.
            auto job = [cell = view.store().secrets, id](std::chrono::milliseconds limit) {
                remove_ssh_secrets(*cell, id, limit);
            };
            if (!view.sink.spawn_secrets_job(std::move(job)))
                HVX_WARN("secrets", fmt::format("SSH secrets of {} not removed: no worker thread", id), {"id", id});
        }
        view.sink.send(Command{Command::Remove{id}});
        memory->forget_of(id);
        view.sink.mark_status_stale();
        view.sink.request(halvex::request::CloseTabsOf{id});
        view.sink.toast(deleted.name + " deleted", "Maps and recordings stay on disk", icons::trash_2);
    };
    plugin.page_ctx().sink.remove_connection(id, std::move(removed));
}

void run_command(ModbusPlugin& plugin, halvex::PluginCtx& ctx, std::string_view command) {
    const std::size_t colon = command.find(':');
    const std::string_view verb = command.substr(0, colon);
    const std::string_view argument = colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
    auto& requests = ctx.requests;
    if (verb == "bus") open_view(requests, proto::Bus{}, argument);
    else if (verb == "reg") select_register(plugin, argument, requests);
    else if (verb == "retry") plugin.page_ctx().sink.send(Command{Command::Start{std::string(argument)}});
    else if (verb == "ports" || verb == "newconn") new_connection_form(plugin, verb == "ports");
    else if (verb == "import" || verb == "export")
        plugin.page_ctx().sink.open_transfer(verb == "import" ? TransferRequest::Import : TransferRequest::Export);
    else if (verb == "newmap") new_map(plugin);
    else if (verb == "polling") plugin.page_ctx().sink.queue({ModbusAction::TogglePolling{}});
    else if (verb == "readnow") read_now(plugin, ctx.active_tab);
    else if (verb == "address") address_tool(plugin, ctx, argument);
    else if (verb == "notation") plugin.set_notation(argument);
    else if (verb == "sim-start") plugin.page_ctx().sink.send(Command{Command::StartSimulator{std::string(argument)}});
    else if (verb == "sim-stop") plugin.page_ctx().sink.send(Command{Command::StopSimulator{std::string(argument)}});
    else if (verb == "simulator") open_simulator(plugin, requests);
    else if (verb == "recording") open_recordings(plugin, requests, argument);
    else if (verb == "write") {
        ViewCtx view = plugin.page_ctx();
        (void)writes::open_write_command(view, argument);
    } else HVX_DEBUG("modbus", fmt::format("unknown action {}", command), {"verb", std::string(verb)});
}

}  // namespace mb_ui::plugin::ops
