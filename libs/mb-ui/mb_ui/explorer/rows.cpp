/*
 * Draws what stands under one connection in the explorer tree, narrowed by the search text, and
 * collects what the user picks there. `rows` takes a copy of the connection's status, draws the
 * fixed links and then a row with a menu for each unit that passes the filter. Clicks and menu
 * entries change nothing while drawing goes on: they are pushed into one Queue, and `rows` hands
 * its actions to `apply` after the last row. The matching functions draw nothing and treat an
 * empty query as no match, so `rows` tests for an empty query itself.
 */
#include <mb_ui/explorer/rows.hpp>

#include <mb_ui/device/device_page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace mb_ui::explorer {
namespace {

namespace icons = tessel_ui::icons;
using plugin::PluginView;
namespace tree = tessel_ui::chrome::tree;
namespace widgets = tessel_ui::widgets;
using hvx_core::unicode::folded_contains;
using tessel_ui::Ui;

// "unit 12" names unit 12; "unit" alone is only text.
std::optional<std::uint8_t> named_unit(std::string_view query) {
    if (query.size() <= 4 || !query.starts_with("unit ")) return std::nullopt;
    std::string_view rest = hvx_core::unicode::trim(query.substr(5));
    // std::from_chars takes no leading plus, so one is removed here: \"unit +7\" names unit 7.
    if (rest.starts_with('+')) rest.remove_prefix(1);
    std::uint8_t unit = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), unit);
    // The whole rest has to be a number that fits in 8 bits. \"unit 300\" is out of range, \"unit
    // 12b\" stops before the end and \"unit -1\" fails because an unsigned value takes no minus;
    // all three are then searched as plain text only.
    if (rest.empty() || error != std::errc{} || end != rest.data() + rest.size()) return std::nullopt;
    return unit;
}

// What stands at the right of a device row. For the glyph kinds `text` is the icon and `extra` the
// words that go with it; the other kinds use `text` alone.
struct Badge {
    tree::PartKind kind = tree::PartKind::Muted;
    std::string text;
    std::string extra;
};

Badge unit_badge(const plugin::UnitStatus& u) {
    // Tested before the health, so a unit that is switched off does not show an old error or
    // latency.
    if (!u.enabled) return {tree::PartKind::Muted, "not polled", {}};
    switch (u.health) {
        // A healthy unit without a measured latency gets an empty text instead of a made-up
        // number.
        case plugin::UnitHealth::Ok: return {tree::PartKind::MutedMono, u.latency_ms ? fmt::format("{} ms", *u.latency_ms) : std::string(), {}};
        case plugin::UnitHealth::NoReply: return {tree::PartKind::BadGlyph, std::string(icons::x_circle), "no reply"};
        case plugin::UnitHealth::Alarm: return {tree::PartKind::WarnGlyph, std::string(icons::alert_triangle), "alarm"};
        // Leaves the switch for the shared return below. With no default label, the compiler can
        // warn when a new health value is not handled.
        case plugin::UnitHealth::Offline: break;
    }
    return {tree::PartKind::Muted, "offline", {}};
}

// Holds the picked actions in the order they came until drawing is over, because an action may
// rebuild the status list the rows are based on.
struct Queue {
    std::vector<ExplorerAction> actions;
    template <class A>
    void push(A a) {
        actions.push_back({std::move(a)});
    }
};

bool entry(Ui& menu, std::string_view icon, std::string_view label, bool danger = false) {
    return tessel_ui::popup::chosen(widgets::menu_item(menu, icon, label, std::nullopt, danger, true, 2));
}

// Whether the device page would show its Block write tab for this unit; the row's own read-only
// mark hides it as well.
bool block_write_offered(const plugin::PluginView& plugin, const plugin::ConnectionStatus& status, const plugin::UnitStatus& u) {
    if (status.read_only) return false;
    // Both the saved profile and a parsed map are needed to decide; while either is absent, the
    // entry stays out of the menu.
    const auto* profile = plugin.saved(status.id);
    const auto it = plugin.store().maps.find(u.map_file);
    if (!profile || it == plugin.store().maps.end()) return false;
    const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second);
    return map && *map && device::block_write_available(*profile, device::MapFacts::of(**map));
}

void device_menu(Ui& menu, const plugin::PluginView& plugin, const plugin::ConnectionStatus& status, const plugin::UnitStatus& u,
                 Queue& queue) {
    const bool simulator = std::holds_alternative<plugin::SimulatorSummary>(status.transport.value);
    widgets::caption(menu, fmt::format("unit {} · {}", u.unit, u.name));
    struct Page {
        std::string_view icon;
        std::string_view label;
    };
    // The order has to follow device::Page, since the loop below turns the position into the page:
    // moving an entry here would make its label open another page.
    constexpr std::array<Page, 4> pages{{{icons::panels_top_bottom, "Registers"},
                                          {icons::line_chart, "Chart"},
                                          {icons::arrow_left_right, "Traffic"},
                                          {icons::list_ordered, "Block write"}}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const device::Page page = device::Page(i);
        // Skipping inside the loop, not shortening the list, keeps the positions of the other
        // pages intact.
        if (page == device::Page::BlockWrite && !block_write_offered(plugin, status, u)) continue;
        if (entry(menu, pages[i].icon, pages[i].label))
            queue.push(ExplorerAction::OpenDevicePage{status.id, u.unit, page});
    }
    widgets::separator(menu);
    if (!simulator && entry(menu, icons::radar, "Scan address ranges")) queue.push(ExplorerAction::ScanRanges{status.id, u.unit});
    // A simulator has no master link to read or write through.
    if (!simulator && entry(menu, icons::binary, "Read or write an address…"))
        queue.push(ExplorerAction::AddressTool{status.id, u.unit});
    if (!u.map_file.empty() && entry(menu, icons::file_json, fmt::format("Edit {}", u.map_file)))
        queue.push(ExplorerAction::OpenTab{proto::tab_key(proto::Map{u.map_file}, std::nullopt)});
    // RTU over TCP is in neither test, so its devices do not get this entry, and neither do
    // simulated ones.
    const bool mbpoll = std::holds_alternative<plugin::RtuSummary>(status.transport.value) ||
                        std::holds_alternative<plugin::TcpSummary>(status.transport.value);
    if (mbpoll && entry(menu, icons::terminal, "Copy as mbpoll command")) queue.push(ExplorerAction::CopyMbpoll{status.id, u.unit});
    // A simulator has no scheduler to skip a unit, and the save that these entries make replaces the
    // connection in the engine, which stops a running simulator.
    if (simulator) return;
    // Only one of the two entries is drawn, the one that changes the present state, and the action
    // carries the state wanted: a polled unit sends false.
    if (u.enabled ? entry(menu, icons::pause, "Disable polling") : entry(menu, icons::play, "Enable polling"))
        queue.push(ExplorerAction::SetPolling{status.id, !u.enabled, u.unit});
    widgets::separator(menu);
    if (entry(menu, icons::trash_2, "Remove device", true)) queue.push(ExplorerAction::RemoveDevice{status.id, u.unit});
}

void link_row(Ui& ui, halvex::PluginCtx& ctx, const std::string& id, const proto::ViewTarget& target,
              std::string_view icon, std::string_view label, std::span<const tree::TreePart> parts, Queue& queue) {
    const auto key = proto::tab_key(target, id);
    tree::TreeRow row;
    // Connection id and view kind together name the row: the same kind under two connections gives
    // two ids, so their toolkit state stays apart.
    const std::string row_id = fmt::format("mb:{}/{}", id, proto::kind_text(target));
    row.id = row_id;
    row.icon = icon;
    row.label = label;
    row.depth = 2;
    row.parts = parts;
    // The row is marked when the active tab has the same key that a click on it would open.
    row.selected = halvex::TabKey::matches(ctx.active_tab, key);
    if (tree::show(ui, row).row.clicked_or_activated()) queue.push(ExplorerAction::OpenTab{key});
}

}  // namespace

bool device_matches_plainly(const plugin::UnitStatus& unit, std::string_view query) {
    if (query.empty()) return false;
    if (folded_contains(unit.name, query) || folded_contains(unit.map_file, query)) return true;
    // The number has to be equal, not just contained: \"unit 1\" does not pick unit 12 here,
    // though a name containing that text has already matched above.
    const auto named = named_unit(query);
    return named && *named == unit.unit;
}

bool device_map_matches(const plugin::UnitStatus& unit, const MapsByFile& maps, std::string_view query) {
    if (query.empty()) return false;
    auto it = maps.find(unit.map_file);
    if (it == maps.end()) return false;
    const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second);
    if (!map || !*map) return false;
    // Lets a search for a register lead to the devices that have it, by its name or its label.
    return std::any_of((*map)->registers.begin(), (*map)->registers.end(), [&](const mb_core::Register& r) {
        return folded_contains(r.name, query) || folded_contains(r.label, query);
    });
}

bool connection_matches(const plugin::ConnectionStatus& status, const MapsByFile& maps, std::string_view query) {
    if (query.empty()) return false;
    return std::any_of(status.units.begin(), status.units.end(), [&](const plugin::UnitStatus& u) {
        // Text fields are tried first; the registers of the map are searched only when they do not
        // match.
        return device_matches_plainly(u, query) || device_map_matches(u, maps, query);
    });
}

std::string transport_detail(const plugin::TransportSummary& summary) {
    return std::visit(
        [](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, plugin::RtuSummary>) {
                // The view points into the summary and only moves its start, and the string is
                // made at the end: \"/dev/ttyUSB0\" becomes \"ttyUSB0\".
                std::string_view device = t.device;
                while (device.starts_with("/dev/")) device.remove_prefix(5);
                return std::string(device);
            } else if constexpr (std::is_same_v<T, plugin::RtuOverTcpSummary>) return fmt::format("{} {}", t.baud, t.framing);
            else if constexpr (std::is_same_v<T, plugin::TcpSummary>) return t.host;
            else return std::string();
        },
        summary.value);
}

void rows(plugin::ViewCtx view, halvex::PluginCtx& ctx, std::string_view id, std::string_view query, Ui& ui) {
    const auto* found = view.status(id);
    if (!found) return;
    // A copy: carrying out the actions below may rebuild the status list.
    const plugin::ConnectionStatus status = *found;
    // When the connection itself matches, everything under it is shown, links and all units.
    // Otherwise the links are left out and each unit has to match on its own.
    const bool whole = query.empty() || folded_contains(status.name, query);
    Queue queue;
    if (whole) {
        if (std::holds_alternative<plugin::SimulatorSummary>(status.transport.value)) {
            const std::array parts{tree::TreePart{tree::PartKind::Muted, {}, status.serving ? "serving" : "stopped", {}}};
            link_row(ui, ctx, status.id, proto::Simulator{}, icons::flask_conical, "Simulator", parts, queue);
        } else {
            const std::string detail = transport_detail(status.transport);
            const std::array parts{tree::TreePart{tree::PartKind::MutedMono, {}, detail, {}}};
            const bool tcp = std::holds_alternative<plugin::TcpSummary>(status.transport.value);
            link_row(ui, ctx, status.id, proto::Bus{}, icons::activity, tcp ? "Devices" : "Bus", parts, queue);
            link_row(ui, ctx, status.id, proto::Traffic{}, icons::arrow_left_right, "Traffic", {}, queue);
            link_row(ui, ctx, status.id, proto::Scan{}, icons::radar, "Scan", {}, queue);
        }
    }
    for (const auto& u : status.units) {
        // Uses the same two tests as connection_matches, so a connection found through a unit also
        // shows that unit.
        if (!whole && !device_matches_plainly(u, query) && !device_map_matches(u, view.store().maps, query)) continue;
        const auto key = proto::tab_key(proto::Device{u.unit}, status.id);
        const Badge badge = unit_badge(u);
        const std::array parts{tree::TreePart{badge.kind, {}, badge.text, badge.extra}};
        const std::string unit_text = std::to_string(u.unit);
        // Built from the unit number and not the position, so a row keeps its identity while the
        // filter hides its neighbours: unit 3 of connection press is \"mb:press/unit/3\".
        const std::string row_id = fmt::format("mb:{}/unit/{}", status.id, u.unit);
        tree::TreeRow row;
        row.id = row_id;
        row.icon = icons::cpu;
        row.label = u.name;
        row.query = query;
        row.depth = 2;
        row.hint = unit_text;
        row.parts = parts;
        row.more = true;
        row.selected = halvex::TabKey::matches(ctx.active_tab, key);
        const auto response = tree::show(ui, row);
        if (response.row.clicked_or_activated()) queue.push(ExplorerAction::OpenTab{key});
        const auto frame = tessel_ui::popup::frame(ui.colours());
        // One body serves both the context menu and the menu under the row's button, so the two
        // cannot differ. It refers to the status copy, which outlives the loop.
        auto body = [&](Ui& menu) { device_menu(menu, view, status, u, queue); };
        tessel_ui::popup::context_menu(ui, response.row, frame, body);
        if (response.more) tessel_ui::popup::menu_below(ui, *response.more, tessel_ui::popup::menu_gap, frame, body);
    }
    // Runs after the last row and menu, in the order of the clicks; the actions own their ids and
    // units, so they stay valid whatever an earlier one changes.
    for (const auto& action : queue.actions) apply(view, ctx.requests, action);
}

}  // namespace mb_ui::explorer
