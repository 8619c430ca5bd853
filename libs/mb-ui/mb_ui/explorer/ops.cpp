// The explorer actions carried out after the rows and menus are drawn.
#include <mb_ui/explorer/rows.hpp>

#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_memory.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/secret_jobs.hpp>
#include <mb_ui/plugin/utilities.hpp>

#include <mb_engine/conn.hpp>

#include <hvx_core/host_port.hpp>
#include <hvx_core/log.hpp>

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>


#include <algorithm>
#include <array>

namespace mb_ui::explorer {
namespace {

namespace icons = tessel_ui::icons;
using plugin::PluginView;
using Command = mb_engine::engine::Command;
using A = ExplorerAction;

// Works on two sides: the tab is only requested from the shell, while the page is written at once
// into the plug-in's stored view state, where the tab finds it when drawn.
void open_device_page(plugin::ViewCtx& view, std::vector<halvex::PluginRequest>& requests, const A::OpenDevicePage& a) {
    auto key = proto::tab_key(proto::Device{a.unit}, a.id);
    key.hint = std::string(device::device_page_name(a.page));
    halvex::open_tab(requests, std::move(key));
    if (auto* device = std::get_if<plugin::DeviceViewState>(&plugin::view_state(view, a.id, proto::Device{a.unit})))
        device->page = a.page;
}

void scan_ranges(plugin::ViewCtx& view, std::vector<halvex::PluginRequest>& requests, const A::ScanRanges& a) {
    halvex::open_tab(requests, proto::tab_key(proto::Scan{}, a.id));
    // The scan view addresses a device by its position in the saved list, not by its unit number:
    // with units 3, 7 and 9 saved, unit 7 becomes position 1. A unit that is not in the list
    // leaves the first position selected.
    std::size_t position = 0;
    if (const auto* saved = view.saved(a.id)) {
        auto it = std::find_if(saved->devices.begin(), saved->devices.end(), [&](const auto& d) { return d.unit == a.unit; });
        if (it != saved->devices.end()) position = std::size_t(it - saved->devices.begin());
    }
    if (auto* scan = std::get_if<plugin::ScanViewState>(&plugin::view_state(view, a.id, proto::Scan{}))) {
        scan->probe.device_index = position;
        scan->tool = plugin::ScanTool::AddressRanges;
    }
}

// Goes from the saved connection to the device, to its map and to the first block the engine would
// poll, and builds the command from that block. A step that finds nothing gives nullopt, which
// copy_mbpoll turns into a toast.
std::optional<std::string> mbpoll_line(const plugin::PluginView& plugin, const A::CopyMbpoll& a) {
    const auto* saved = plugin.saved(a.id);
    if (!saved) return std::nullopt;
    auto device = std::find_if(saved->devices.begin(), saved->devices.end(), [&](const auto& d) { return d.unit == a.unit; });
    if (device == saved->devices.end()) return std::nullopt;
    auto entry = plugin.store().maps.find(device->map_file);
    if (entry == plugin.store().maps.end()) return std::nullopt;
    // The store's entry holds a map only when the file parsed, so both the variant and the pointer
    // are checked before use.
    const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second);
    if (!map || !*map) return std::nullopt;
    using K = mb_core::RegisterKind;
    // The order decides which kind the command reads: a map with input and coil registers but no
    // holding ones gives a command for the input registers.
    for (const K kind : {K::Holding, K::Input, K::Coil, K::Discrete}) {
        const bool present = std::any_of((*map)->registers.begin(), (*map)->registers.end(),
                                         [&](const mb_core::Register& r) { return r.kind == kind; });
        if (!present) continue;
        const auto blocks = mb_engine::conn::polled_blocks(**map, kind, saved->max_per_read);
        if (blocks.empty()) return std::nullopt;
        return plugin::ops::mbpoll_command(*saved, a.unit, blocks.front());
    }
    return std::nullopt;
}

void copy_mbpoll(plugin::ViewCtx& view, std::vector<halvex::PluginRequest>& requests, const A::CopyMbpoll& a) {
    const auto line = mbpoll_line(view, a);
    if (!line) {
        plugin::ops::push_toast(requests, "No mbpoll command", "The device's map has no register to read", std::string(icons::info));
        return;
    }
    if (view.has_window()) tessel_ui::copy_text(*line);
    plugin::ops::push_toast(requests, "mbpoll command copied", *line, std::string(icons::terminal));
}

void set_polling(plugin::ViewCtx& view, const A::SetPolling& a) {
    const auto* saved = view.saved(a.id);
    if (!saved) return;
    // The saved profile is read-only here. The change is made in a copy, which replaces the
    // profile only through save_and_apply.
    auto copy = *saved;
    auto device = std::find_if(copy.devices.begin(), copy.devices.end(), [&](const auto& d) { return d.unit == a.unit; });
    if (device == copy.devices.end()) return;
    device->enabled = a.enable;
        // The action is captured by value because it lives in the row queue, which is gone once
        // the rows are drawn. The profile is passed without a move: the capture reads its name in
        // the same call, and the order in which arguments are evaluated is not fixed.
        plugin::ops::save_and_apply(view.sink, copy, [a, name = copy.name](const hvx_core::Status& saved, plugin::ViewCtx& view) {
        if (!saved) return view.sink.toast("Polling not saved", saved.error(), icons::x_circle);
        view.sink.toast(a.enable ? fmt::format("unit {} polled again", a.unit) : fmt::format("unit {} skipped by the scheduler", a.unit),
                        name, icons::info);
    });
}

void remove_device(plugin::ViewCtx& view, const A::RemoveDevice& a) {
    const auto* saved = view.saved(a.id);
    if (!saved) return;
    auto copy = *saved;
    // Nothing erased means the unit is already gone, for instance after a second click, so no save
    // is made.
    if (std::erase_if(copy.devices, [&](const auto& d) { return d.unit == a.unit; }) == 0) return;
        // The view memory lives as long as the plug-in, which runs the outcome.
    plugin::ops::save_and_apply(view.sink, std::move(copy), [a, memory = &view.sink.memory](const hvx_core::Status& saved, plugin::ViewCtx& view) {
        if (!saved) return view.sink.toast(fmt::format("unit {} not removed", a.unit), saved.error(), icons::x_circle);
        // Forgotten only once the save has succeeded. A device added later with the same unit
        // number then starts with fresh view state, and a failed removal keeps what the user had
        // open.
        memory->forget(plugin::ViewStateKey{a.id, proto::Device{a.unit}});
        view.sink.toast(fmt::format("unit {} removed", a.unit), "The map file stays on disk", icons::trash_2);
    });
}

// Makes the copy known in steps: the store first, then the secrets, then the engine. The later
// steps run in the save's outcome, so the engine never gets a connection from here that the store
// refused.
void duplicate(plugin::ViewCtx& view, const A::Duplicate& a) {
        const auto* saved = view.saved(a.id);
    if (!saved) return;
    auto copy = *saved;
    copy.name = fmt::format("{} (copy)", saved->name);
    // Taken after the rename, so the id is derived from the new name: a connection called Pump is
    // duplicated as \"Pump (copy)\".
    copy.id = slug(view.store(), copy.name);
        view.sink.save_connection(copy, [copy, from = a.id](const hvx_core::Status& stored, plugin::ViewCtx& view) {
        if (!stored) {
            HVX_WARN("store", fmt::format("connection not saved: {}", stored.error()), {"id", copy.id});
            // A copy that was never saved leaves nothing behind: no list entry, no engine task, no secrets.
            view.sink.forget_unsaved_connection(copy.id);
            return view.sink.toast("Connection not duplicated", stored.error(), icons::x_circle);
        }
        std::string body = copy.name;
        // Other transports have no SSH entries to copy, so no job is started for them.
        if (plugin::has_ssh_tunnel(copy.transport)) {
            // The saved SSH password and passphrase belong to the old id: the copy needs its own entries.
            auto job = [cell = view.store().secrets, from, to = copy.id](std::chrono::milliseconds limit) {
                plugin::copy_ssh_secrets(*cell, from, to, limit);
            };
            // When the job cannot be started the duplicate still stands, and the toast tells the
            // user to enter the secrets by hand.
            if (!view.sink.spawn_secrets_job(std::move(job))) body += " · enter its SSH secrets again";
        }
        view.sink.send(Command{Command::Add{copy}});
        view.sink.mark_status_stale();
        view.sink.toast("Connection duplicated", std::move(body), icons::copy);
    });
}

void disconnect(plugin::ViewCtx& view, std::vector<halvex::PluginRequest>& requests, const A::Disconnect& a) {
    // Without a status there is nothing to stop, and neither a toast nor a command is sent.
    const auto* status = view.status(a.id);
    if (!status) return;
    const std::string detail = std::visit(
        [&](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            // A serial port is held by one program at a time, so the toast says that the device is
            // free again; for TCP the host and port are enough.
            if constexpr (std::is_same_v<T, plugin::RtuSummary>) return fmt::format("{} released for other programs", t.device);
            else if constexpr (std::is_same_v<T, plugin::TcpSummary>) return hvx_core::host_port(t.host, t.port);
            else return plugin::transport_summary(status->transport);
        },
        status->transport.value);
    plugin::ops::push_toast(requests, fmt::format("{} disconnected", status->name), detail, std::string(icons::unplug));
    // The texts are built from the status before the command goes out, so the toast does not
    // depend on what the engine does to that status afterwards.
    view.sink.send(Command{Command::Stop{a.id}});
}

void confirm_delete(plugin::ViewCtx& view, const A::Delete& a) {
    const auto* saved = view.saved(a.id);
    if (!saved) return;
    // Nothing is deleted here. The question carries the action to run when the user agrees, and
    // that action holds only the id, not a pointer to the profile.
    view.sink.ask(plugin::PendingConfirmation{
        "Delete connection",
        fmt::format("Delete the connection \"{}\"? Its register maps and recordings stay on disk. The devices "
                    "themselves are not touched.",
                    saved->name),
        "Delete", plugin::ModbusAction{plugin::ModbusAction::DeleteConnection{a.id}}});
}

}  // namespace

// Two outlets are used: `requests` collects what the shell has to do, such as opening tabs, and
// view.sink takes what the plug-in does itself, such as saving, asking and sending engine
// commands.
void apply(plugin::ViewCtx view, std::vector<halvex::PluginRequest>& requests, const ExplorerAction& action) {
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            // The choice is made at compile time for each action type. The last branch has no type
            // test and serves the address tool, so a new action with an id and a unit would
            // compile and silently end up there unless it gets a branch of its own.
            if constexpr (std::is_same_v<T, A::OpenTab>) halvex::open_tab(requests, a.key);
            else if constexpr (std::is_same_v<T, A::OpenDevicePage>) open_device_page(view, requests, a);
            else if constexpr (std::is_same_v<T, A::ScanRanges>) scan_ranges(view, requests, a);
            else if constexpr (std::is_same_v<T, A::CopyMbpoll>) copy_mbpoll(view, requests, a);
            else if constexpr (std::is_same_v<T, A::SetPolling>) set_polling(view, a);
            else if constexpr (std::is_same_v<T, A::RemoveDevice>) remove_device(view, a);
            // The shell starts or stops its recording; a start connects when the plug-in follows it.
            else if constexpr (std::is_same_v<T, A::Record>) requests.push_back(halvex::request::ToggleRecording{a.id});
            else if constexpr (std::is_same_v<T, A::Edit>) view.sink.edit_connection(a.id);
            else if constexpr (std::is_same_v<T, A::Duplicate>) duplicate(view, a);
            else if constexpr (std::is_same_v<T, A::Connect>) {
                plugin::connect_on_open(view, a.id);
                requests.push_back(halvex::request::RevealConnection{a.id});
            } else if constexpr (std::is_same_v<T, A::Disconnect>) disconnect(view, requests, a);
            else if constexpr (std::is_same_v<T, A::Delete>) confirm_delete(view, a);
            else plugin::ops::open_address_view(view, requests, a.id, a.unit);
        },
        action.value);
}

}  // namespace mb_ui::explorer
