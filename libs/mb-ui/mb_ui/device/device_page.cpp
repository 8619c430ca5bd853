/*
 * Draws a device page from a copy of the engine's state. show_device takes the copy under the read
 * lock, stops with a note or notice when connection, unit or map is absent, then settles which
 * register table and sub-tab to show. The header is drawn next; it may change the sub-tab and
 * returns the clicks as flags, which are acted on before the notices and the body are drawn. What
 * has to outlast a frame, such as the snapshot, the chosen table and the cached command, lives in
 * the page state held by the view. Changes to the unit go out through the host's sink as commands.
 */
#include <mb_ui/device/device_page.hpp>

#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/device/block_tab.hpp>
#include <mb_ui/device/notice_band.hpp>
#include <mb_ui/device/page_notices.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/device/register_table.hpp>
#include <mb_ui/traffic/frame_list.hpp>
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/plugin/utilities.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/placement.hpp>
#include <mb_ui/views/widgets.hpp>

#include <mb_engine/conn.hpp>

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>


#include <algorithm>
#include <utility>

namespace mb_ui::device {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using mb_core::RegisterKind;
using mb_engine::engine::Command;
using tessel_ui::Rect;
using tessel_ui::Ui;

using enum Page;


struct TabItem {
    std::string_view glyph;
    std::string label;
    Page id;
};

// The block-write tab exists only while `block` holds, so a stored sub-tab has to be checked
// against the same condition before it is drawn.
std::vector<TabItem> tab_items(const MapFacts& facts, bool block) {
    std::vector<TabItem> items{{icons::panels_top_bottom, std::string(first_tab_label(facts)), Registers},
                               {icons::line_chart, "Chart", Chart},
                               {icons::arrow_left_right, "Traffic", Traffic}};
    if (block) items.push_back({icons::list_ordered, "Block write", BlockWrite});
    return items;
}

// The mbpoll line of the shown table's first read block, for serial and plain TCP connections.
void refresh_command(CommandCache& cache, const PageCtx& ctx, const DeviceRef& dev, RegisterKind table) {
    // The command depends on the table and on the state's version, so it is rebuilt only when one
    // of them moves.
    if (cache.table == table && cache.version == ctx.version) return;
    cache.command.reset();
    const auto& transport = dev.profile.transport.value;
    if (std::holds_alternative<mb_engine::RtuTransport>(transport) || std::holds_alternative<mb_engine::TcpTransport>(transport)) {
        const auto blocks = mb_engine::conn::polled_blocks(dev.map, table, dev.profile.max_per_read);
        // With no read block the command stays empty, which removes both the copy button and its
        // menu row.
        if (!blocks.empty()) cache.command = plugin::ops::mbpoll_command(dev.profile, dev.unit.unit, blocks.front());
    }
    // The key is stored even when no command came out, so a connection without one is not worked
    // out again every frame.
    cache.version = ctx.version;
    cache.table = table;
}

// Used both to measure and to draw the header's buttons, so the widths fed to page_header_mode
// match what appears.
widgets::ButtonSpec labelled(std::string_view glyph, std::string_view label, bool icon_only) {
    widgets::ButtonSpec s;
    s.icon = glyph;
    s.label = label;
    s.icon_only = icon_only;
    return s;
}

// The clicks of one frame, gathered while drawing and carried out by show_device afterwards.
struct HeaderActions {
    bool copy = false;
    bool edit_map = false;
    bool scan = false;
    bool add_tag = false;
    // A request to flip the unit's polling, not its current state.
    bool polling = false;
};

// Repeats the tabs and tools as menu rows, so they stay reachable when the header is too narrow
// for its buttons. A tab row writes sub_tab directly; the other rows only set flags in `act`.
void more_menu(Ui& ui, const tessel_ui::Response& anchor, const DeviceRef& dev, const std::vector<TabItem>& items,
               Page& sub_tab, bool has_command, bool has_selection, HeaderActions& act) {
    tessel_ui::popup::menu_below(
        ui, anchor, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(ui.colours()),
        [&](Ui& menu) {
            // Draws one row and tells whether it was chosen, so calling it is what makes the row
            // appear.
            const auto row = [&](std::string_view glyph, std::string_view label) {
                return tessel_ui::popup::chosen(widgets::menu_item(menu, glyph, label, std::nullopt, false, true, 2));
            };
            // The first tab is listed as "Registers" here even when its chip reads "Coils".
            for (const auto& item : items)
                if (row(item.glyph, item.id == Registers ? "Registers" : item.label)) sub_tab = item.id;
            widgets::separator(menu);
            // A simulator serves its units: there is no link to scan through and no scheduler to skip one.
            const bool simulator = dev.profile.transport.is_simulator();
            // The condition has to stand before the call: with row first, a simulator would show
            // the entry too. The rows below follow the same pattern.
            if (!simulator && row(icons::radar, "Scan address ranges")) act.scan = true;
            if (row(icons::file_json, "Edit map")) act.edit_map = true;
            if (has_command && row(icons::terminal, "Copy as mbpoll")) act.copy = true;
            if (has_selection && row(icons::tag, "Add tag\u2026")) act.add_tag = true;
            if (simulator) return;
            widgets::separator(menu);
            const bool enabled = dev.unit.enabled;
            if (row(enabled ? icons::pause_circle : icons::play_circle, enabled ? "Disable polling" : "Enable polling"))
                act.polling = true;
        },
        tessel_ui::Anchor::End);
}

// Measures everything at full size first, picks the layout from the sum, and only then draws.
HeaderActions draw_page_header(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, const std::vector<TabItem>& items,
                               Page& sub_tab, const std::optional<std::string>& command, bool has_selection) {
    HeaderActions act;
    const auto& c = ctx.palette;
    auto& fonts = ui.fonts();
    const float width = ui.available_width();

    std::vector<widgets::seg::Segment<Page>> segments;
    // Starts at 4 and adds 2 between chips: chips of 80, 60 and 70 give 4 + 80 + 62 + 72 = 218.
    float tabs = 4;
    for (std::size_t i = 0; i < items.size(); ++i) {
        widgets::seg::Segment<Page> s;
        s.label = items[i].label;
        s.icon = std::string(items[i].glyph);
        s.value = items[i].id;
        tabs += widgets::seg::chip_layout(fonts, s, c.text, c.text_muted).width + (i ? 2 : 0);
        segments.push_back(std::move(s));
    }
    PageHeaderWidths w;
    w.tabs = tabs;
    w.edit = widgets::button_width(ui, labelled(icons::file_json, "Edit map", false));
    // Without a command both copy widths stay out of the sum, and page_header_mode counts no gap
    // for them.
    if (command) {
        w.copy = widgets::button_width(ui, labelled(icons::terminal, "Copy as mbpoll", false));
        w.copy_icon = widgets::button_width(ui, labelled(icons::terminal, "Copy as mbpoll", true));
    }
    const std::uint8_t mode = page_header_mode(width, w);
    // In the narrowest layout the chips keep only their glyphs and the label moves to the tooltip,
    // copied before it is cleared. The items stay unchanged, so the menu still has the full names.
    if (mode == 2)
        for (auto& s : segments) {
            s.tooltip = s.label;
            s.label.clear();
        }

    const auto strip = ui.allocate({width, 38}, tessel_ui::Sense::Hover, "device-page-header");
    const Rect band({strip.rect.min.x + 8, strip.rect.min.y + 5}, {strip.rect.max.x - 8, strip.rect.max.y - 5});
    ui.child(band, ui.make_id("device-page-tabs"), [&](Ui& inner) {
        inner.horizontal([&](Ui& row) { widgets::seg::show<Page>(row, segments, sub_tab); });
    });
    ui.child(band, ui.make_id("device-page-tools"), [&](Ui& inner) {
        inner.right_to_left([&](Ui& row) {
            row.set_spacing({4, 0});
            // The row fills from the right, so the first button drawn takes the right edge.
            const auto more = widgets::icon_button(row, icons::more_horizontal, "More", 28);
            more_menu(row, more, dev, items, sub_tab, command.has_value(), has_selection, act);
            // The narrowest layout ends here; copying and editing remain in the menu just drawn.
            if (mode == 2) return;
            if (command) {
                // The command itself is the hover text, so the glyph-only button goes without its
                // label, which would show instead.
                const auto copy = widgets::button(row, labelled(icons::terminal, mode == 1 ? "" : "Copy as mbpoll", false));
                if (copy.clicked_or_activated()) act.copy = true;
                tessel_ui::chrome::tooltip(copy, *command, tessel_ui::chrome::TooltipPlacement::below());
            }
            if (widgets::button(row, labelled(icons::file_json, "Edit map", mode == 1)).clicked_or_activated())
                act.edit_map = true;
        });
    });
    ui.painter().hline(strip.rect.min.x, strip.rect.max.x, strip.rect.max.y - 0.5f, {1, c.border});
    return act;
}

void draw_body(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, Page sub_tab,
               RegisterKind table) {
    switch (sub_tab) {
        case Chart:
            draw_chart(ui, tab.page, dev);
            break;
        case Traffic:
            traffic::frame_list(ui, ctx.host, dev.profile.id, dev.unit.unit, tab.page.traffic);
            traffic::take_hand_over(ctx.host.sink, tab.page.traffic);
            break;
        case BlockWrite: show_block_write(ui, ctx, dev, tab); break;
        default: show_registers(ui, ctx, dev, tab, table); break;
    }
}

}  // namespace

// Counts the registers of each kind once, so later questions about a table need no walk through
// the map. The map's address is kept as the key by which show_device sees that another map
// arrived; the map is not owned.
MapFacts MapFacts::of(const mb_core::Map& map) {
    MapFacts f;
    f.map = &map;
    for (const auto& r : map.registers) ++f.counts[std::size_t(r.kind)];
    f.grouped = views::device::block::group_registers(map.registers).has_value();
    return f;
}

// Picks the table in falling priority: one that holds the wanted address, the stored one if it has
// registers, then the first non-empty kind in a fixed order.
RegisterKind choose_table(const mb_core::Map& map, const MapFacts& facts, std::optional<RegisterKind> stored,
                          std::optional<std::uint16_t> wanted_address) {
    if (wanted_address) {
        // Addresses repeat across kinds. If address 10 is both a coil and a holding register, a
        // stored Holding wins; a stored Input leaves it to whichever of the two comes first in the
        // map.
        if (stored && std::any_of(map.registers.begin(), map.registers.end(),
                                  [&](const auto& r) { return r.kind == *stored && r.address == *wanted_address; }))
            return *stored;
        for (const auto& r : map.registers)
            if (r.address == *wanted_address) return r.kind;
    }
    // Also reached when no register has the wanted address, so a failed jump keeps the current
    // table.
    if (stored && facts.count(*stored)) return *stored;
    for (const auto kind : {RegisterKind::Holding, RegisterKind::Input, RegisterKind::Coil, RegisterKind::Discrete})
        if (facts.count(kind)) return kind;
    // A map without registers still needs a table to show.
    return RegisterKind::Holding;
}

// Needs a connection that may write, a real link instead of a simulator, and registers that form a
// group.
bool block_write_available(const mb_engine::ConnectionProfile& profile, const MapFacts& facts) {
    return !profile.read_only && !profile.transport.is_simulator() && facts.grouped;
}

// "Coils" needs at least one coil and neither holding nor input registers; discrete inputs do not
// matter. An empty map reads "Registers".
std::string_view first_tab_label(const MapFacts& facts) {
    return !facts.count(RegisterKind::Holding) && !facts.count(RegisterKind::Input) && facts.count(RegisterKind::Coil)
               ? "Coils"
               : "Registers";
}

// Returns 0 for full labels, 1 for glyph-only tools and 2 for glyph-only tabs with just the menu
// button. With tabs 220, edit 90, copy 130 and copy_icon 28, full needs 492 and reduced 324, so
// 500 gives 0, 400 gives 1 and 300 gives 2.
std::uint8_t page_header_mode(float available, const PageHeaderWidths& w) {
    const auto gaps = [](std::initializer_list<float> parts) {
        // A part of width 0 is not drawn and takes no gap.
        return 4.0f * float(std::count_if(parts.begin(), parts.end(), [](float p) { return p != 0; }));
    };
    const float full = w.tabs + w.edit + w.copy + 28 + 12 + gaps({w.tabs, w.edit, w.copy});
    const float reduced = w.tabs + w.copy_icon + 28 + 28 + gaps({w.tabs, w.copy_icon}) + 12;
    if (available >= full) return 0;
    if (available >= reduced) return 1;
    return 2;
}

void show_device(Ui& ui, plugin::ViewCtx& host, plugin::DeviceViewState& view, std::string_view connection) {
    if (!view.device) {
        // Made on the first frame of the view and kept there, so scroll_to is seeded once and
        // later frames do not scroll back to the preset row.
        view.device = std::make_shared<PageState>();
        view.device->scroll_to = view.selected;  // a preset row is brought into view
    }
    PageState& page = *view.device;
    auto& snap = page.snapshot;
    // The lock is held for the copy only; the page draws from the copy.
    host.read_state([&](const mb_engine::shared::EngineState& state) {
        take_snapshot(snap, state, connection, view.unit);
        // view.page is still the sub-tab stored before this frame's header, so a click on Chart
        // reaches this flag on the next frame.
        take_live_parts(page, state, connection, view.unit, view.page == Chart);
    });
    // The checks run from connection to unit to map, since each later part is read only once the
    // earlier one is there. They return before the spacing is changed, so nothing has to be
    // restored.
    if (!snap.connection) return views::centered_note(ui, "This connection is not loaded");
    if (!snap.unit) return views::centered_note(ui, "This unit is not on the connection");
    const auto& unit = snap.model;
    if (!unit.map) {
        (void)notice_band(ui, map_load_notice(unit.map_file, unit.map_error), "device-map-load");
        return;
    }
    const mb_core::Map& map = *unit.map;
    const PageCtx ctx{host, snap.version, tessel_ui::theme::colours(ui)};
    // These are references into the page's snapshot, so it must not be taken again before the
    // frame is drawn.
    const DeviceRef dev{snap.profile, snap.link, unit, map, snap.writes, snap.stamp.value_or(0)};
    DeviceTab tab{view, page};

    // Compared by address: the facts are recounted when another map object arrives, not when one
    // is changed in place.
    if (page.facts.map != &map) page.facts = MapFacts::of(map);
    // A register asked for in a named table is looked for in that table first.
    const auto wanted_table = std::exchange(view.register_kind, std::nullopt);
    const RegisterKind table =
        choose_table(map, page.facts, view.register_address && wanted_table ? wanted_table : page.table, view.register_address);
    page.table = table;
    const bool block = block_write_available(snap.profile, page.facts);
    Page sub_tab = view.page.value_or(Registers);
    // A stored block-write tab falls back when the connection no longer allows it, for example
    // after becoming read-only.
    if (sub_tab == BlockWrite && !block) sub_tab = Registers;
    const auto items = tab_items(page.facts, block);
    refresh_command(page.cache, ctx, dev, table);

    const auto spacing = ui.spacing();
    ui.set_spacing({0, 0});
    // The register table's selected register, as it last drew this map.
    const SelectedRegister* selected = page.selection && page.selection->map == &map ? &*page.selection : nullptr;
    // sub_tab is passed by reference, so a tab clicked in the header is drawn in this same frame.
    const HeaderActions act = draw_page_header(ui, ctx, dev, items, sub_tab, page.cache.command, selected != nullptr);
    if (act.copy && page.cache.command) {
        tessel_ui::copy_text(*page.cache.command);
        host.sink.toast("Copied as mbpoll", *page.cache.command, icons::terminal);
    }
    if (act.edit_map) page.open_map = unit.map_file;
    if (act.scan) page.open_scan = true;
    if (act.add_tag && selected)
        host.sink.request(halvex::request::AddTag{
            plugin::ops::tag_prefill(host, snap.profile.id, halvex::project::ModbusAddress{unit.unit, selected->address})});
    // Asks for the opposite of the copied value; the page shows the change once a later snapshot
    // carries it.
    if (act.polling) host.sink.send({Command::SetUnitEnabled{unit.unit, !unit.enabled, snap.profile.id}});
    // F5 reads the unit at once on every sub-tab, as the palette's "Refresh" says.
    const bool keys_free = tessel_ui::page_keys_free(ui.ctx()) && !host.dialog_open();
    // The key is consumed only when the page may have it, so with a dialog open F5 is left
    // untouched.
    if (keys_free && ui.ctx().keys().consume(tessel_ui::mods::none, tessel_ui::Key::F5))
        host.sink.send({Command::ReadNow{unit.unit, snap.profile.id}});
    // Stored after the header, so it holds this frame's click or fallback and decides what the
    // next frame copies.
    view.page = sub_tab;
    draw_notices(ui, host.sink, page, dev, sub_tab == Registers);
    draw_body(ui, ctx, dev, tab, sub_tab, page.table.value_or(table));
    ui.set_spacing(spacing);
}

}  // namespace mb_ui::device
