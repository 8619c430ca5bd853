// The central page of a Modbus tab and the dialogs that open a connection's form. Each tab draws
// its page; a tab without one says plainly what it will show and is never blank.
#include <mb_ui/address/address_page.hpp>
#include <mb_ui/bus/page.hpp>
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/map_editor/page.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/recordings/page.hpp>
#include <mb_ui/views/register_tables.hpp>
#include <mb_ui/scan/page.hpp>
#include <mb_ui/simulator/sim_page.hpp>
#include <mb_ui/traffic/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <charconv>

namespace mb_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;

// A sub-page text applied to a fresh or re-asked view state.
void apply_sub_page(ViewState& state, std::string_view text) {
    if (auto* device = std::get_if<DeviceViewState>(&state)) {
        if (const auto page = device::device_page_named(text)) device->page = page;
        if (text.starts_with("reg:")) {
            // "reg:N" selects the register at address N in any table, "reg:holding:N" in that table.
            std::string_view number = text.substr(4);
            const std::size_t colon = number.find(':');
            const auto table = colon == std::string_view::npos ? std::nullopt : views::kind_named(number.substr(0, colon));
            if (table) number.remove_prefix(colon + 1);
            std::uint16_t address = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), address);
            if (!number.empty() && error == std::errc{} && end == number.data() + number.size()) {
                device->register_address = address;
                device->register_kind = table;
                device->page = device::Page::Registers;
            }
        }
    } else if (auto* map = std::get_if<MapEditorState>(&state)) {
        map->page = text == "json" ? MapPage::Json : text == "diff" ? MapPage::Differences : MapPage::Table;
    }
}

struct Placeholder {
    std::string_view icon;
    std::string body;
};

Placeholder placeholder(const proto::ViewTarget& target, const PluginView& plugin, const std::optional<std::string>& id) {
    const auto* c = id ? plugin.saved(*id) : nullptr;
    const std::string name = c ? c->name : std::string("this connection");
    return std::visit(
        [&](const auto& t) -> Placeholder {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, proto::Device>)
                return {icons::cpu, fmt::format("It will show the registers of unit {} on {}, their chart, the unit's "
                                                "traffic and block writes.", t.unit, name)};
            else
                return {icons::circle_dot, ""};
        },
        target);
}

// What the device page asked the tab host for: its map in the map editor, the connection's scan
// (its address-range tool, on this device) or simulator page.
void take_device_requests(ModbusPlugin& plugin, DeviceViewState& device, const std::string& connection,
                          std::vector<halvex::PluginRequest>& requests) {
    if (!device.device) return;
    auto& page = *device.device;
    if (auto file = std::exchange(page.open_map, std::nullopt))
        halvex::open_tab(requests, proto::tab_key(proto::Map{*file}, std::nullopt));
    if (std::exchange(page.open_scan, false))
        explorer::apply(plugin.page_ctx(), requests, explorer::ExplorerAction{explorer::ExplorerAction::ScanRanges{connection, device.unit}});
    if (std::exchange(page.open_simulator, false))
        halvex::open_tab(requests, proto::tab_key(proto::Simulator{}, connection));
    if (std::exchange(page.open_bus, false)) halvex::open_tab(requests, proto::tab_key(proto::Bus{}, connection));
}

// Whether the engine lists connection `id` (exact comparison of the ids).
bool engine_has(const PluginView& plugin, std::string_view id) {
    return plugin.read_state([&](const mb_engine::shared::EngineState& s) { return s.connection(id) != nullptr; });
}

// The one check of the connection-bound pages drawn inline: while their connection is gone they
// show a notice instead and keep their state, so the page comes back with the connection.
bool connection_missing(tessel_ui::Ui& ui, const PluginView& plugin, const ViewState& state, const std::string& connection) {
    const bool inline_page = std::holds_alternative<BusViewState>(state) || std::holds_alternative<TrafficViewState>(state) ||
                             std::holds_alternative<ScanViewState>(state);
    const bool address = std::holds_alternative<AddressViewState>(state);
    if ((!inline_page && !address) || engine_has(plugin, connection)) return false;
    if (address) views::centered_note(ui, "This connection is not loaded");
    else views::empty_notice(ui, icons::unplug, "No connection", "This tab's connection was removed.");
    return true;
}

// Draws the page of one tab: its own view where it has one, else the stand-in.
void show_page(tessel_ui::Ui& ui, ModbusPlugin& plugin, ViewState& state, const halvex::TabKey& tab,
               const proto::ViewTarget& target, const std::optional<std::string>& connection,
               std::vector<halvex::PluginRequest>& requests) {
    ViewCtx view = plugin.page_ctx();
    if (auto* device = std::get_if<DeviceViewState>(&state); device && connection) {
        device::show_device(ui, view, *device, *connection);
        take_device_requests(plugin, *device, *connection, requests);
        return;
    }
    if (connection && connection_missing(ui, view, state, *connection)) return;
    if (auto* sim = std::get_if<SimulatorViewState>(&state); sim && connection) {
        simulator::show_simulator(ui, view, *sim, *connection);
        return;
    }
    if (auto* address = std::get_if<AddressViewState>(&state); address && connection) {
        address::show_address(ui, view, *address, *connection);
        return;
    }
    if (auto* bus = std::get_if<BusViewState>(&state); bus && connection) {
        bus::show(ui, view, *bus, *connection, requests);
        return;
    }
    if (auto* traffic = std::get_if<TrafficViewState>(&state); traffic && connection) {
        if (!traffic->traffic) traffic->traffic = std::make_shared<traffic::TrafficState>();
        traffic::show_traffic(ui, view, *traffic->traffic, *connection);
        return;
    }
    if (auto* scan = std::get_if<ScanViewState>(&state); scan && connection) {
        scan::show_scan(ui, view, *scan, *connection);
        scan::take_requests(view, *scan, *connection, requests);
        return;
    }
    if (auto* recordings = std::get_if<RecordingsState>(&state)) {
        recordings::show(ui, view, *recordings);
        return;
    }
    if (auto* map = std::get_if<MapEditorState>(&state)) {
        map_editor::show_map_page(ui, view, *map);
        return;
    }
    const auto title = plugin.tab_title(tab);
    const auto stand_in = placeholder(target, view, connection);
    tessel_ui::widgets::empty_state(ui, stand_in.icon,
                                    fmt::format("{}: not in this build", title ? title->title : std::string("This page")),
                                    stand_in.body);
}

}  // namespace

void ModbusPlugin::show_tab(halvex::PluginCtx& ctx, const halvex::TabKey& tab, tessel_ui::Ui& ui) {
    const auto target = proto::parse_tab_key(tab);
    if (!target) return;
    const auto connection = proto::bound_to_connection(*target) ? tab.target : std::nullopt;
    take_saves();
    auto& state = view_state(page_ctx(), connection, *target);
    if (tab.hint) {
        if (view_memory_.take_hint(ViewStateKey{connection, *target}, *tab.hint)) apply_sub_page(state, *tab.hint);
    }
    show_page(ui, *this, state, tab, *target, connection, ctx.requests);
    actions_.apply(ctx.requests);
    link_local_simulator(*this);
}

void ModbusPlugin::open_connection(halvex::PluginCtx&, std::optional<std::string_view> id) {
    // One Modbus dialog at a time: this one replaces whatever was open.
    dialogs_.connection = connection_dialog::NewConnDialog::open(connection_dialog::form_for(store_, host_.known_sites(), id, std::nullopt));
}

void ModbusPlugin::open_in_site(halvex::PluginCtx&, std::string_view site_id) {
    dialogs_.connection = connection_dialog::NewConnDialog::open(connection_dialog::form_for(store_, host_.known_sites(), std::nullopt, site_id));
}

}  // namespace mb_ui::plugin
