/*
 * Draws one frame of a unit's register table and turns its input into commands, write dialogs and
 * an export. show_registers updates the row model, settles the selected row from a changed map, a
 * requested address and the arrow keys in that order, then draws the inspector and the grid, whose
 * clicks come last. The selection is kept as a row number, which fits the current rows only, and
 * as a register address, which carries it to a reloaded map. Write requests from the view, the
 * inspector and a double click meet in one flag, checked at the end.
 */
#include <mb_ui/device/register_table.hpp>

#include <mb_ui/device/cells.hpp>
#include <mb_ui/device/export.hpp>
#include <mb_ui/device/header.hpp>
#include <mb_ui/device/inspector.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/files.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/widgets.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/inspector.hpp>

#include <algorithm>

namespace mb_ui::device {
namespace {

namespace icons = tessel_ui::icons;
namespace grid = tessel_ui::widgets::grid;
namespace inspector = tessel_ui::widgets::inspector;
using mb_core::RegisterKind;
using mb_engine::engine::Command;
using tessel_ui::Ui;

// Mixes the connection and the unit into the id, so that pages of different units do not share
// widget state such as the scroll position.
tessel_ui::Id salted(std::string_view name, const DeviceRef& dev) {
    return tessel_ui::Id::global(name).with(dev.profile.id).with(std::uint64_t(dev.unit.unit));
}

// Whether the register behind a write request may be written from this page.
bool writable_here(const DeviceRef& dev, std::size_t index) {
    if (index >= dev.map.registers.size()) return false;
    const auto& reg = dev.map.registers[index];
    const auto& profile = dev.profile;
    // Bit tables are refused here; what the inspector reports for a coil goes through
    // take_coil_write instead.
    return reg.writable && !profile.read_only && !profile.transport.is_simulator() && views::word_table(reg.kind);
}

// The position of the first row showing the register at `address`, if any.
std::optional<std::size_t> row_at(const std::vector<RegisterRow>& rows, const mb_core::Map& map, std::uint16_t address) {
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const RegisterRow& r) {
        return r.index < map.registers.size() && map.registers[r.index].address == address;
    });
    if (at == rows.end()) return std::nullopt;
    return std::size_t(at - rows.begin());
}

// After the unit's map changed, selects the row of the register selected before, or none when the
// new map has it not.
void follow_selection(const DeviceRef& dev, DeviceTab& tab, RegisterKind table) {
    const auto& before = tab.page.selection;
    if (!before || before->map == &dev.map) return;
    // The rows must already be built from the new map, as the address is searched in them. A
    // selection made in another table is dropped, not looked up.
    const auto at = before->kind == table ? row_at(tab.page.rows.rows, dev.map, before->address) : std::nullopt;
    tab.view.selected = at;
    if (at) tab.page.scroll_to = at;
}

// Runs after the grid's clicks, so that the next frame's follow_selection starts from the final
// choice. With no row selected it stores the first one, the row the page shows as selected.
void remember_selection(const DeviceRef& dev, DeviceTab& tab, RegisterKind table) {
    const auto& rows = tab.page.rows.rows;
    const std::size_t selected = tab.view.selected.value_or(0);
    if (selected >= rows.size() || rows[selected].index >= dev.map.registers.size()) return tab.page.selection.reset();
    tab.page.selection = SelectedRegister{&dev.map, table, dev.map.registers[rows[selected].index].address};
}

}  // namespace

// Stays within the table without wrapping: of 5 rows, Down on row 4 stays at 4. With both keys,
// row 2 goes to 1 and back to 2, while row 0 ends at 1 because Up had no effect. With no rows the
// selection is unchanged.
std::size_t moved_selection(std::size_t selected, std::size_t rows, bool up, bool down) {
    if (up && selected > 0) --selected;
    if (down && selected + 1 < rows) ++selected;
    return selected;
}

void refresh_rows(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind table) {
    auto& snapshot = tab.page.snapshot;
    tab.page.rows.refresh(dev.stamp, ctx.host.notation(), table, dev.unit, dev.map, &snapshot.written,
                          dev.profile.max_per_read);
    // Cleared only after the row model has seen the list: clearing it earlier would lose changed
    // readings, and keeping it would compare the same registers again on the next refresh.
    snapshot.written.clear();
}

void show_registers(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind table) {
    auto& page = tab.page;
    auto& view = tab.view;
    refresh_rows(ctx, dev, tab, table);
    follow_selection(dev, tab, table);

    // A request to select a register by its address.
    if (const auto wanted = std::exchange(view.register_address, std::nullopt)) {
        // The request was taken out of the view above, so it is served once; an address the table
        // does not have leaves the selection alone.
        if (const auto at = row_at(page.rows.rows, dev.map, *wanted)) {
            view.selected = at;
            page.scroll_to = at;
        }
    }

    const HeaderClicks clicks = draw_header(ui, ctx, dev, tab, table);
    // When stamp, notation, table, map and read limit are unchanged the row model returns at once,
    // so this second call is cheap.
    refresh_rows(ctx, dev, tab, table);
    const auto& rows = page.rows.rows;
    std::size_t selected = view.selected.value_or(0);

    bool read = clicks.read;
    if (tessel_ui::page_keys_free(ui.ctx()) && !ctx.host.dialog_open()) {
        auto& keys = ui.ctx().keys();
        const bool up = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Up);
        const bool down = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Down);
        // Drops further presses queued in this frame, which keeps the move to one row per
        // direction.
        while (keys.consume(tessel_ui::mods::none, tessel_ui::Key::Up)) {}
        while (keys.consume(tessel_ui::mods::none, tessel_ui::Key::Down)) {}
        const std::size_t moved = moved_selection(selected, rows.size(), up, down);
        if (moved != selected) {
            selected = moved;
            page.scroll_to = moved;
        }
        if (keys.consume(tessel_ui::mods::none, tessel_ui::Key::Enter) ||
            keys.consume(tessel_ui::mods::none, tessel_ui::Key::KeypadEnter))
            read = true;
    }
    if (read) ctx.host.sink.send({Command::ReadNow{dev.unit.unit, dev.profile.id}});
    if (clicks.poll) ctx.host.sink.queue({plugin::ModbusAction::TogglePolling{}});
    // The row number may come from a longer table: row 9 kept from 12 rows becomes row 3 of 4. The
    // indexing of `rows` below relies on this.
    if (!rows.empty()) selected = std::min(selected, rows.size() - 1);
    view.selected = selected;

    const bool export_clicked = draw_status_line(ui, ctx, dev, page.rows, table);
    // A click while an export is under way is ignored, so the pending one is not replaced.
    if (export_clicked && !page.export_job) {
        start_export(page, ctx.host.file_host(), ctx.host.store().recordings_dir,
                     dev.profile.id, dev.unit.unit, dev.map, table);
    }
    // Polled before the return for an empty table, so an export under way still finishes when the
    // shown table has no rows.
    if (const auto toast = poll_export(page)) ctx.host.sink.toast(toast->title, toast->body, toast->icon);

    if (rows.empty()) {
        page.selection.reset();
        views::centered_note(ui, no_registers_note);
        return;
    }

    const RegisterRow row = rows[selected];
    // Taking the count resets it, and several requests waiting in it open one dialog.
    bool write_request = std::exchange(view.write_request, 0) != 0;
    InspectorOutcome inspected;
    const tessel_ui::Rect rest = inspector::panel(ui, salted("device-insp-panel", dev), [&](Ui& panel) {
        inspected = draw_inspector(panel, ctx, dev, tab, table, row);
    });
    if (inspected.address_copied)
        ctx.host.sink.toast("Address copied", row.address, icons::copy);
    write_request = write_request || inspected.write_requested;
    // Kept apart from write_request, which also covers the view's requests and double clicks, so
    // that open_register_write can tell a write begun in the inspector.
    const bool typed_in_entry = inspected.write_requested;
    take_coil_write(ctx, dev, tab, row, inspected);

    const bool words = views::word_table(table);
    // Measures only the widest address the row model found, which spares laying out every row's
    // text each frame.
    const float address_text =
        ui.fonts().layout(tessel_ui::TextJob::simple(page.rows.widest_address, tessel_ui::FontId::monospace(12.5f),
                                                     ctx.palette.text))->size.x;
    const float tcw = address_width(address_text);
    const auto columns = words ? word_columns(tcw) : bit_columns(tcw);
    const auto& profile = dev.profile;
    const RegisterCells cells{rows, dev.map, selected, ctx.palette, !profile.read_only && !profile.transport.is_simulator()};
    tessel_ui::widgets::GridOutput out;
    tessel_ui::Response grid_area;
    grid_area.rect = rest;
    ui.ctx().record("device-grid", grid_area);  // for tests: the grid's rows have no text ids
    ui.child(rest, ui.make_id("device-grid"), [&](Ui& area) {
        const auto grid_id = salted(words ? "device-regs" : "device-coils", dev);
        out = grid::show(area, grid_id, grid_id.with("scroll"), columns, rows.size(), selected, page.scroll_to, true,
                         [&](std::size_t r, std::size_t column, grid::GridCell& cell) {
                             if (words) word_cell(cells, r, column, cell);
                             else bit_cell(cells, r, column, cell);
                         });
    });
    // The grid has used the request by now; left set, it would pull the view back to this row on
    // every frame.
    page.scroll_to.reset();

    if (out.clicked && *out.clicked < rows.size()) view.selected = *out.clicked;
    if (out.double_clicked && *out.double_clicked < rows.size()) {
        view.selected = *out.double_clicked;
        // A double click on another column, or in a bit table, only selects the row.
        if (words && out.double_clicked_column == value_column) write_request = true;
    }
    remember_selection(dev, tab, table);
    if (write_request) {
        // Reads view.selected, not `selected`, because a click in the grid may have moved the
        // selection since the inspector was drawn.
        const std::size_t index = rows[view.selected.value_or(0)].index;
        if (writable_here(dev, index)) open_register_write(ctx, dev, tab, index, typed_in_entry);
    }
}

}  // namespace mb_ui::device
