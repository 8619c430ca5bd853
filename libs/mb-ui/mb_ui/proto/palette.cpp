/*
 * Builds the command palette's entries from the plug-in's current state. palette_actions collects
 * the fixed actions, then each saved connection's devices, registers and pages, then the map
 * files, and finally sorts them by group_rank. An entry leads either to a command text or to a
 * tab, whose key comes from tab_key. The section text of an entry is also its sort key, so it has
 * to match the words in group_rank.
 */
#include <mb_ui/proto/palette.hpp>

#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>

#include <mb_core/notation.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::proto {
namespace {

namespace icons = tessel_ui::icons;
using plugin::PluginView;
using halvex::ProtocolAction;

halvex::NavTarget command(std::string text) { return halvex::nav::Command{std::move(text)}; }
// Pass a connection id for every target except maps and recordings: tab_key ignores the connection
// for those two and puts an empty target into the key of any other kind when it is missing.
halvex::NavTarget open(const proto::ViewTarget& target, std::optional<std::string_view> connection) {
    return halvex::OpenTab{proto::tab_key(target, connection)};
}

void fixed_actions(const plugin::PluginView& plugin, std::vector<ProtocolAction>& out) {
    out.push_back(halvex::action_entry("Actions", "Scan for serial ports", "Modbus", command("ports"), icons::usb));
    // Label and icon name what the command will do next, while the command is the same "polling"
    // in both states.
    out.push_back(halvex::action_entry("Actions", plugin.polling() ? "Pause Modbus polling" : "Resume Modbus polling", "every Modbus connection",
                        command("polling"), plugin.polling() ? icons::pause : icons::play));
    auto refresh = halvex::action_entry("Actions", "Refresh", "the device in the active tab", command("readnow"), icons::refresh_cw);
    refresh.shortcut = "F5";
    out.push_back(std::move(refresh));
    out.push_back(halvex::action_entry("Actions", "Import Modbus connections\u2026", "", command("import"), icons::arrow_left_right));
    out.push_back(halvex::action_entry("Actions", "Export Modbus connections\u2026", "", command("export"), icons::arrow_left_right));
    const std::size_t sessions = plugin.recordings().entries().size();
    // Only a count of exactly one drops the plural: "0 sessions", "1 session", "2 sessions".
    out.push_back(halvex::action_entry("Actions", "Open Modbus recordings", fmt::format("{} session{}", sessions, sessions == 1 ? "" : "s"),
                        open(proto::Recordings{}, std::nullopt), icons::circle_dot));
    out.push_back(halvex::action_entry("Actions", "New register map", "", command("newmap"), icons::file_plus));
}

// Null when the file is not in the store, when its entry holds something other than a map, or when
// the map pointer is null. The result is borrowed from the store's shared pointer, so use it at
// once and don't keep it.
const mb_core::Map* loaded_map(const plugin::PluginView& plugin, const std::string& file) {
    const auto it = plugin.store().maps.find(file);
    if (it == plugin.store().maps.end()) return nullptr;
    const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second);
    return map ? map->get() : nullptr;
}

void connection_entries(const plugin::PluginView& plugin, const mb_engine::ConnectionProfile& c, std::vector<ProtocolAction>& out) {
    for (const auto& device : c.devices) {
        auto unit = halvex::action_entry("Devices", fmt::format("unit {} · {}", device.unit, device.name), c.name,
                          open(proto::Device{device.unit}, c.id), icons::cpu);
        unit.connection = c.id;
        out.push_back(std::move(unit));
        const mb_core::Map* map = loaded_map(plugin, device.map_file);
        // The device's own entry is already in the list here, so a device without a loaded map can
        // still be opened; just its registers are left out.
        if (!map) continue;
        // The detail shows the address in the user's chosen notation, but the command carries the
        // plain number, so changing the notation never changes what is selected. Register 15 of
        // unit 10 on connection "c1" gives a command ending in ":15:10:c1".
        for (const auto& reg : map->registers) {
            // The register command names the register by its table and its address there: a coil and a
            // holding register may share an address.
            auto r = halvex::action_entry("Registers", reg.name,
                           fmt::format("{} · unit {} · {}", mb_core::format_address(reg.address, reg.kind, plugin.notation()),
                                       device.unit, c.name),
                           command(fmt::format("reg:{}:{}:{}:{}", mb_core::kind_text(reg.kind), reg.address, device.unit, c.id)),
                           reg.writable ? icons::pencil : icons::hash);
            r.connection = c.id;
            r.mono = true;
            out.push_back(std::move(r));
        }
    }
    // This comes after the device loop so that a simulator's devices and registers are listed,
    // without the traffic, scan and address entries.
    if (c.transport.is_simulator()) return;
    out.push_back(halvex::action_entry("Go to", fmt::format("Traffic · {}", c.name), "", open(proto::Traffic{}, c.id), icons::arrow_left_right));
    out.push_back(halvex::action_entry("Go to", fmt::format("Scan · {}", c.name), "", open(proto::Scan{}, c.id), icons::radar));
    out.push_back(halvex::action_entry("Go to", fmt::format("Read or write an address · {}", c.name), "", command("address:" + c.id), icons::binary));
}

}  // namespace

// Any other section gets 5 and lands after "Maps", so a new group needs its own line here to take
// another place.
int group_rank(std::string_view group) {
    if (group == "Actions") return 0;
    if (group == "Devices") return 1;
    if (group == "Registers") return 2;
    if (group == "Go to") return 3;
    if (group == "Maps") return 4;
    return 5;
}

std::vector<ProtocolAction> palette_actions(const plugin::PluginView& plugin) {
    std::vector<ProtocolAction> out;
    fixed_actions(plugin, out);
    for (const auto& c : plugin.store().connections) connection_entries(plugin, c, out);
    // std::map keeps the file names in ascending byte order.
    for (const auto& [file, loaded] : plugin.store().maps) {
        // A file whose entry holds no map is listed all the same, with an empty detail in place of
        // the title.
        const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&loaded);
        auto m = halvex::action_entry("Maps", file, map && *map ? (*map)->title : std::string(), open(proto::Map{file}, std::nullopt), icons::file_json);
        m.mono = true;
        out.push_back(std::move(m));
    }
    // Entries arrive connection by connection: devices of A, registers of A, pages of A, then
    // devices of B. The sort brings the devices of A and B together, and being stable it keeps A
    // before B and each map's registers in map order; a plain sort could shuffle them.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProtocolAction& a, const ProtocolAction& b) { return group_rank(a.section) < group_rank(b.section); });
    return out;
}

// Runs the same "ports" command as the first palette action, but under a section of its own that
// palette_actions does not use.
ProtocolAction discover_entry() { return halvex::action_entry("Discover", "Scan for serial ports", "", command("ports"), icons::usb); }

}  // namespace mb_ui::proto
