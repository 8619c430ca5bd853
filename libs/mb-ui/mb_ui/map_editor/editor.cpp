/*
 * Draws the register table and its detail pane anew each frame from the working copy in `doc`, and
 * turns clicks, keys and typed text into changes of that copy. `editor` lays out the pane, the
 * column widths and the scroll area; `grid` draws the rows in view and notes what the user asked
 * for in a `GridOutcome`. Those requests are applied after drawing, so the register list is not
 * altered while its rows are being walked. Cell commits go through `apply_commit`, which raises
 * `doc.changes`, the count that cached values such as the widest address are keyed by. An open
 * cell lives in `doc.pending_edit` between frames.
 */
#include <mb_ui/map_editor/editor.hpp>

#include <mb_ui/map_editor/page.hpp>
#include <mb_ui/map_editor/page_memory.hpp>
#include <mb_ui/map_editor/row_actions.hpp>
#include <mb_ui/map_editor/texts.hpp>
#include <mb_ui/views/grid_cell.hpp>
#include <mb_ui/views/widgets.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/popup_width.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/wide_scroll_area.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace mb_ui::map_editor {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

// One fixed height for every row lets `grid` find the rows in view, and the place to scroll to, by
// plain division and multiplication.
constexpr float row_height = 24;
// `editor` takes this strip off the top of the table's area before it makes the scroll area, so
// the titles stay put while the rows move.
constexpr float grid_header_height = 30;

struct ColumnSpec {
    std::string_view title;
    float width;
    bool right_aligned;
    bool grows;
};
// Indexed by `Column` cast to a number, so the entries must stand in the order of that enum. The
// widths add up to 1160; the first is a minimum that `editor` may raise to fit the addresses.
constexpr std::array<ColumnSpec, column_count> column_specs{{
    {"address", 72, false, false}, {"name", 150, false, false},  {"label", 140, false, true},
    {"kind", 104, false, false},   {"type", 124, false, false},  {"order", 74, false, false},
    {"scale", 76, false, false},   {"offset", 64, true, false},  {"unit", 60, false, false},
    {"access", 66, false, false},  {"min", 70, true, false},     {"max", 70, true, false},
    {"sentinel", 90, false, false},
}};

// Measures the text in the 12.5 monospace font and adds 22 pixels of room, rounded up to a whole
// pixel. A text 60.3 wide gives 83; one 40 wide gives 62 and so falls back to a minimum of 72.
float text_column_width(Ui& ui, std::string_view text, float minimum) {
    if (text.empty()) return minimum;
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, FontId::monospace(12.5f), ui.colours().text));
    return std::max(minimum, std::ceil(galley->size.x + 20 + 2));
}

// Finds the address text to size the first column by, walking the registers only when the edit
// count, the notation or the register count differs from the cached key. The reference returned
// points into `memory` and holds until the next recomputation replaces the value.
const std::string& widest_address(MapPageMemory& memory, const plugin::MapEditorState& doc, mb_core::Notation notation) {
    const WidthKey key{doc.changes, notation, doc.map->registers.size()};
    if (!memory.widest_address.fresh(key)) {
        std::string widest;
        std::size_t most = 0;
        for (const auto& r : doc.map->registers) {
            std::string text = register_address_text(r, notation);
            // Counts characters rather than bytes by leaving out UTF-8 continuation bytes (binary
            // 10xxxxxx): a three-byte dash counts as one. In a monospace font the text with the
            // most characters can stand for the widest, which spares a layout per register.
            const std::size_t chars = std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
            // A strict comparison keeps the first of several equally long addresses.
            if (chars > most) {
                most = chars;
                widest = std::move(text);
            }
        }
        memory.widest_address = {key, std::move(widest)};
    }
    return memory.widest_address.value;
}

// Decides how a cell reacts: Choice opens an option menu, Text opens an input field, and Plain
// takes no clicks itself, so they fall to the row behind it. The order cell is a Choice only where
// a byte or word order applies to the register.
views::CellKind kind_of(const mb_core::Register& reg, Column column) {
    switch (column) {
        case Column::Kind:
        case Column::Type:
        case Column::Access: return views::CellKind::Choice;
        case Column::Order: return order_applies(reg) ? views::CellKind::Choice : views::CellKind::Plain;
        default: return views::CellKind::Text;
    }
}

tessel_ui::Colour colour_of(const tessel_ui::theme::Colours& c, const mb_core::Register& reg, Column column,
                            std::string_view text) {
    // The dash marks a cell without a value and is tested before the column, so it is muted even
    // in a column of numbers.
    if (text == "\u2014") return c.text_muted;
    switch (column) {
        case Column::Address: case Column::Scale: case Column::Offset: case Column::Min: case Column::Max:
        case Column::Sentinel: return c.code_number;
        case Column::Kind: case Column::Type: case Column::Order: return c.code_keyword;
        case Column::Access: return reg.writable ? c.code_keyword : c.text_muted;
        default: return c.text;
    }
}

// What the user asked for during one pass of `grid`. `commit_text` has a meaning only while
// `commit_at` is set, and a later request of the same sort in the pass overwrites an earlier one.
struct GridOutcome {
    std::optional<std::size_t> clicked;
    std::optional<std::pair<std::size_t, Column>> commit_at;
    std::string commit_text;
    std::optional<std::pair<RowAction, std::size_t>> row_action;
};

// Notes the chosen action in `out` instead of running it: the menu is drawn from inside the row
// loop, where adding or deleting a register would invalidate the references that loop holds.
void row_menu(Ui& menu, std::size_t row, GridOutcome& out) {
    if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icons::plus, "Add register below", std::nullopt, false, true, 0)))
        out.row_action = {RowAction::Add, row};
    if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icons::copy, "Duplicate", "Ctrl D", false, true, 0)))
        out.row_action = {RowAction::Duplicate, row};
    tessel_ui::widgets::separator(menu);
    if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icons::trash_2, "Delete", std::nullopt, true, true, 0)))
        out.row_action = {RowAction::Delete, row};
}

// The visible rows of the grid inside its scroll area; fills `out`.
void grid(Ui& ui, plugin::MapEditorState& doc, mb_core::Notation notation, const std::vector<float>& widths, float total,
          std::optional<std::size_t> reveal, GridOutcome& out) {
    const auto& c = ui.colours();
    const auto& regs = doc.map->registers;
    // Reserves the size of the whole table, not just of the rows drawn, so that the scroll range
    // covers every register. 100 rows take 2400 pixels; the floor of 1 keeps the size above zero.
    const ImVec2 origin = tessel_ui::widgets::reserve_content({std::max(total, 1.0f), std::max(float(regs.size()) * row_height, 1.0f)});
    const float visible_width = tessel_ui::widgets::scroll_view().size.x;
    // Scrolls by the least that brings the row fully into view and not at all if it is there
    // already. Row 40 spans 960 to 984; in a view 400 high at offset 0 the new offset is 984 - 400
    // = 584.
    if (reveal && *reveal < regs.size()) {
        const auto shown = tessel_ui::widgets::scroll_view();
        const float top = float(*reveal) * row_height, scroll = shown.offset.y, view = shown.size.y;
        if (top < scroll) tessel_ui::widgets::scroll_to_y(top);
        else if (top + row_height > scroll + view) tessel_ui::widgets::scroll_to_y(top + row_height - view);
    }
    const auto shown = tessel_ui::widgets::scroll_view();
    const float view_top = shown.offset.y, view_bottom = view_top + shown.size.y;
    // Rounding down here and up for `end` takes in rows that are cut off at either edge. At offset
    // 100 in a view 240 high, 100 / 24 gives first row 4 and 340 / 24 gives end 15, so rows 4 to
    // 14 are drawn.
    const std::size_t first = std::size_t(std::max(0.0f, std::floor(view_top / row_height)));
    const std::size_t end = std::min(regs.size(), std::size_t(std::ceil(view_bottom / row_height)));
    const auto painter = ui.painter();
    // Row bands reach the right edge of the view even where the columns end sooner, so the
    // highlight and the row's click area have no gap there.
    const float row_right = origin.x + std::max(total, visible_width + shown.offset.x);
    const tessel_ui::chrome::Frame menu_frame = tessel_ui::popup::frame(c);
    // The cell editor works on this local copy of `doc.pending_edit`, which is written back after
    // the loop. If the open cell's row is scrolled out of view, the copy passes through untouched
    // and the typed text survives.
    std::optional<views::CellEdit> edit;
    if (doc.pending_edit)
        edit = views::CellEdit{doc.pending_edit->row, doc.pending_edit->column, doc.pending_edit->text, doc.pending_edit->rejected,
                        doc.pending_edit->take_focus};
    for (std::size_t r = first; r < end; ++r) {
        const auto& reg = regs[r];
        const float y = origin.y + float(r) * row_height;
        const Rect band({origin.x, y}, {row_right, y + row_height});
        // Column numbers recur in each row, so the ids made below need the row number in their
        // scope to stay distinct.
        const tessel_ui::IdScope scope(static_cast<int>(r));
        // The row's own response comes after its cells': the toolkit gives the pointer to the first
        // item under it, and the cells must win where they react.
        const bool row_hovered = shown.hovered && tessel_ui::pointer_over(band);
        if (doc.selected == r) painter.rect_filled(band, 0, c.selection);
        else if (row_hovered) painter.rect_filled(band, 0, c.hover);
        float x = origin.x;
        for (std::size_t col = 0; col < column_count; ++col) {
            const Rect cell_rect({x, y}, {x + widths[col], y + row_height});
            // Moves on before the visibility test, because a skipped cell must still push the next
            // ones to the right.
            x += widths[col];
            if (!ui.is_rect_visible(cell_rect)) continue;
            const Column column = Column(col);
            const auto& spec = column_specs[col];
            // The open cell is replaced by the input field and takes no part in the painting and
            // click handling below.
            if (edit && edit->row == r && edit->column == col) {
                // The commit names its own row and column and is only noted here. `editor` applies
                // it after this function has written `doc.pending_edit` back, so a refusal can
                // open the cell again without being overwritten.
                if (auto commit = views::grid_cell_editor(ui, cell_rect, edit, spec.right_aligned)) {
                    out.commit_at = {commit->row, Column(commit->column)};
                    out.commit_text = std::move(commit->text);
                }
                continue;
            }
            views::GridCell cell;
            cell.kind = kind_of(reg, column);
            cell.text = cell_text(reg, column, notation);
            cell.row = r;
            cell.column = col;
            cell.text_colour = colour_of(c, reg, column, cell.text);
            cell.font = column == Column::Label ? views::CellFont::Proportional : views::CellFont::Mono;
            // Choice cells take ids from 1000 up, apart from those of text cells: the name column
            // gives 1, an order column with a menu gives 1005.
            const auto id = ui.make_id(std::uint64_t(col) + (cell.kind == views::CellKind::Choice ? 1000 : 0));
            if (cell.kind != views::CellKind::Plain) {
                const auto response = ui.interact(cell_rect, id, tessel_ui::Sense::Click);
                if (response.hovered)
                    painter.rect_stroke(Rect({cell_rect.min.x + 1, cell_rect.min.y + 1}, {cell_rect.max.x - 1, cell_rect.max.y - 1}), 0,
                                        {1, c.border});
                // A secondary click selects as well, so the row a context menu acts on is also the
                // one shown as selected.
                if (response.clicked || response.secondary_clicked) out.clicked = r;
                tessel_ui::popup::context_menu(ui, response, menu_frame, [&](Ui& menu) { row_menu(menu, r, out); });
                // Opens the cell with its shown text, not rejected and asking for the focus. The
                // test for an open cell has already been passed, so this frame still paints plain
                // text and the field appears in the next one.
                if (cell.kind == views::CellKind::Text && response.clicked) edit = views::CellEdit{r, col, cell.text, false, true};
                if (cell.kind == views::CellKind::Choice) {
                    views::paint_grid_cell(painter, cell_rect, cell, false, 22);
                    painter.glyph({cell_rect.max.x - 16, cell_rect.centre().y}, FontId{12, tessel_ui::FontFamily::Icons},
                                  icons::chevron_down, c.text_secondary);
                    const auto options = column_options(column);
                    tessel_ui::next_popup_min_width(std::max(120.0f, cell_rect.width()));
                    tessel_ui::popup::menu_below(ui, response, 0, menu_frame, [&](Ui& menu) {
                        for (std::size_t i = 0; i < options.size(); ++i) {
                            const tessel_ui::IdScope scope(static_cast<int>(i));
                            // The tick is found by comparing texts, so an option must be spelled
                            // exactly as `cell_text` writes the value.
                            const bool current = options[i] == cell.text;
                            if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(
                                    menu, current ? std::optional<std::string_view>(icons::check) : std::nullopt, options[i],
                                    std::nullopt, false, true, 0))) {
                                // A choice from the menu takes the same way as typed text, through
                                // `apply_commit`; picking the option already set leaves the
                                // register equal and counts as no edit.
                                out.commit_at = {r, column};
                                out.commit_text = std::string(options[i]);
                            }
                        }
                    });
                    // The cell was painted above, before its chevron, and must not be painted
                    // again over it.
                    continue;
                }
            }
            views::paint_grid_cell(painter, cell_rect, cell, spec.right_aligned, 0);
        }
        // Catches what the cells leave: clicks on Plain cells and on the part of the band to the
        // right of the last column.
        const auto row_response = ui.interact(band, ui.make_id("row"), tessel_ui::Sense::Click);
        if (row_response.clicked || row_response.secondary_clicked) out.clicked = r;
        tessel_ui::popup::context_menu(ui, row_response, menu_frame, [&](Ui& menu) { row_menu(menu, r, out); });
        painter.hline(band.min.x, band.max.x, painter.round_to_pixel_centre(band.max.y - 0.5f), {1, c.divider});
    }
    // The column lines are drawn once over the rows in view, not per row; with no row in view
    // there is nothing to span.
    if (first < end) {
        float x = origin.x;
        for (const float w : widths) {
            x += w;
            painter.vline(painter.round_to_pixel_centre(x), origin.y + float(first) * row_height, origin.y + float(end) * row_height,
                          {1, c.divider});
        }
    }
    // Stores the editing state for the next frame, including the case where a click moved it to
    // another cell. Without an open cell the stored one is cleared.
    if (edit) doc.pending_edit = plugin::MapCellEdit{edit->row, edit->column, edit->text, edit->rejected, edit->take_focus};
    else doc.pending_edit.reset();
}

// Draws the titles outside the scroll area and shifts them left by the same offset as the rows. At
// a sideways offset of 100 the first title starts 100 pixels left of the strip, and the clip cuts
// off what sticks out.
void header_cells(Ui& ui, const Rect& strip, const std::vector<float>& widths, float scroll_x) {
    const auto& c = ui.colours();
    const auto painter = ui.painter().with_clip(strip);
    painter.rect_filled(strip, 0, c.popup);
    float x = strip.min.x - scroll_x;
    for (std::size_t col = 0; col < column_count; ++col) {
        const Rect cell({x, strip.min.y}, {x + widths[col], strip.max.y});
        x += widths[col];
        tessel_ui::TextJob job = tessel_ui::TextJob::simple(column_specs[col].title, FontId{12, tessel_ui::FontFamily::InterMedium}, c.text);
        // Leaves 10 pixels free on either side, as the title's start position does; the lower
        // bound keeps the limit from going negative in a very narrow column.
        job.wrap.max_width = std::max(0.0f, cell.width() - 20);
        job.wrap.max_rows = 1;
        job.wrap.break_anywhere = true;
        const auto galley = painter.fonts().layout(job);
        const float tx = column_specs[col].right_aligned ? cell.max.x - 10 - galley->size.x : cell.min.x + 10;
        painter.galley({tx, cell.centre().y - galley->size.y / 2}, *galley, c.text);
        painter.vline(painter.round_to_pixel_centre(cell.max.x), cell.min.y, cell.max.y, {1, c.divider});
    }
    painter.hline(strip.min.x, strip.max.x, painter.round_to_pixel_centre(strip.max.y - 0.5f), {1, c.border});
}

// Groups the field names by the sort of value they carry, so the detail pane matches the colours
// of the grid. A name in none of the lists gets the plain text colour.
tessel_ui::Colour value_colour(const tessel_ui::theme::Colours& c, std::string_view key) {
    for (std::string_view k : {"address", "accepts", "offset", "scale", "range", "step", "sentinel"})
        if (key == k) return c.code_number;
    for (std::string_view k : {"kind", "type", "order", "access"})
        if (key == k) return c.code_keyword;
    for (std::string_view k : {"unit", "note", "label", "group"})
        if (key == k) return c.code_string;
    return c.text;
}

void placeholder_note(Ui& ui, std::string_view text) {
    ui.add_space(10);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        // The text wraps at the width left after the indent, less 12 pixels, which gives both
        // sides the same margin.
        const auto galley = row.fonts().layout(
            tessel_ui::TextJob::simple(text, FontId::proportional(12), row.colours().text_muted, std::max(0.0f, row.available_width() - 12)));
        auto r = row.allocate(galley->size, tessel_ui::Sense::Hover);
        row.painter().galley(r.rect.min, *galley, row.colours().text_muted);
    });
    ui.add_space(10);
}

// Lists the connections, numbered from 1, and below them the selected register's fields. `reg` is
// null when nothing valid is selected; then, or with no rows, a hint takes the place of the
// fields.
void detail_pane(Ui& ui, const std::vector<std::string>& used_by, const mb_core::Register* reg,
                 const std::vector<FieldRow>& rows) {
    ui.set_spacing({0, 0});
    ui.add_space(4);
    const auto& c = ui.colours();
    if (used_by.empty()) placeholder_note(ui, "No connection polls this map yet.");
    for (std::size_t i = 0; i < used_by.size(); ++i) {
        // Gives each connection row a scope of its own, so that equal entries do not share an id.
        const tessel_ui::IdScope scope(static_cast<int>(i));
        tessel_ui::widgets::value_row(ui, 0, std::to_string(i + 1), used_by[i], c.text, std::nullopt);
    }
    if (reg && !rows.empty()) {
        // A register without a label shows its name in the label's place.
        tessel_ui::widgets::section_header(ui, reg->name, reg->label.empty() ? reg->name : reg->label, false);
        for (const auto& row : rows) tessel_ui::widgets::value_row(ui, 0, row.key, row.value, value_colour(c, row.key), std::nullopt);
    } else {
        placeholder_note(ui, "Select a register to see its fields.");
    }
    ui.add_space(16);
}

void empty_registers(Ui& ui, plugin::ViewSink& sink, plugin::MapEditorState& doc) {
    // The box is at most 420 wide and keeps 16 pixels free on both sides: 1000 available gives 420
    // with an indent of 290, 300 gives 268 with an indent of 16. Below 112 it stays at 80.
    const float width = std::min(420.0f, std::max(80.0f, ui.available_width() - 32));
    const float x = ui.cursor().x + (ui.available_width() - width) / 2;
    const float y = ui.cursor().y + std::max(0.0f, (ui.available_height() - 180) / 2);
    ui.child(Rect({x, y}, {x + width, y + 180}), ui.make_id("map-empty"), [&](Ui& box) {
        const auto& c = box.colours();
        box.painter().glyph({x + width / 2, y + 14}, FontId{28, tessel_ui::FontFamily::Icons}, icons::panels_top_bottom, c.text_muted);
        box.add_space(36);
        auto centred = [&](std::string_view text, FontId font, tessel_ui::Colour colour) {
            tessel_ui::TextJob job = tessel_ui::TextJob::simple(text, font, colour, width);
            job.halign = tessel_ui::HAlign::Center;
            const auto galley = box.fonts().layout(job);
            auto r = box.allocate({width, galley->size.y}, tessel_ui::Sense::Hover);
            box.painter().galley({r.rect.min.x + (width - galley->size.x) / 2, r.rect.min.y}, *galley, colour);
        };
        centred("No registers yet", FontId{13, tessel_ui::FontFamily::InterSemibold}, c.text);
        box.add_space(4);
        centred("Add them one by one, or bring a whole map in with Import CSV.", FontId::proportional(12), c.text_secondary);
        box.add_space(8);
        const tessel_ui::widgets::ButtonSpec spec{.icon = icons::plus, .label = "Add register", .small = true};
        // The width is measured before drawing, as the row lays out from the left and the button
        // can be centred only by an indent of half the remaining room.
        const float bw = tessel_ui::widgets::button_width(box, spec);
        box.horizontal([&](Ui& row) {
            row.add_space((width - bw) / 2);
            // No row is passed because there is none to insert below. Changing the registers
            // during drawing is possible here, since `editor` returns right after this view and
            // holds no row of the list.
            if (tessel_ui::widgets::button(row, spec).clicked_or_activated())
                register_action(sink.toast_slot(), doc, RowAction::Add, std::nullopt);
        });
    });
}

// Runs keyboard actions on the selected row. An open cell blocks them, as Backspace and Delete
// then belong to the text being typed. `editor` calls this before it computes anything from the
// register list, because the list may shrink here.
void shortcuts(Ui& ui, plugin::ViewSink& sink, plugin::MapEditorState& doc) {
    // A dialog over the page holds the keyboard even while none of its fields is active.
    if (!doc.selected || doc.pending_edit || !tessel_ui::page_keys_free(ui.ctx())) return;
    auto& keys = ui.ctx().keys();
    if (keys.consume(tessel_ui::mods::ctrl, tessel_ui::Key::D))
        register_action(sink.toast_slot(), doc, RowAction::Duplicate, doc.selected);
    else if (keys.consume(tessel_ui::mods::none, tessel_ui::Key::Delete) || keys.consume(tessel_ui::mods::none, tessel_ui::Key::Backspace))
        register_action(sink.toast_slot(), doc, RowAction::Delete, doc.selected);
}

}  // namespace

void apply_commit(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, std::size_t row, Column column,
                  const std::string& text, mb_core::Notation notation) {
    // The row number may be older than the map it is applied to, so a missing map or a row past
    // the end drops the commit without a message.
    if (!doc.map || row >= doc.map->registers.size()) return;
    auto& reg = doc.map->registers[row];
    // Kept for the comparison below: `commit_field` writes straight into the register, and only
    // the copy tells whether the text changed anything.
    const mb_core::Register before = reg;
    if (auto applied = commit_field(reg, column, text, notation); !applied) {
        std::string sentence = applied.error();
        // Turns the first letter into a capital for the toast, "must be" into "Must be"; anything
        // other than a to z stays as it is.
        if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = char(sentence[0] - 'a' + 'A');
        // The last two values mark the text as rejected and ask for the focus, so the user goes on
        // typing where the refusal happened.
        doc.pending_edit = plugin::MapCellEdit{row, std::size_t(column), text, true, true};
        toast = halvex::request::ShowToast{"Not applied", sentence, std::string(icons::x_circle)};
        return;
    }
    // Comparing registers instead of texts means that another spelling of the same value does not
    // mark the map unsaved.
    if (reg != before) {
        ++doc.changes;
        doc.unsaved = true;
    }
}

bool commit_open_edit(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, mb_core::Notation notation) {
    if (!doc.pending_edit) return true;
    // Empties the stored edit before applying it. `apply_commit` fills it again only on a refusal,
    // which is what the return value reads. An edit whose row is gone is dropped and counts as
    // done.
    const plugin::MapCellEdit edit = *std::exchange(doc.pending_edit, std::nullopt);
    apply_commit(toast, doc, edit.row, Column(edit.column), edit.text, notation);
    return !doc.pending_edit;
}

bool holds_unsaved_edits(const plugin::MapEditorState& doc, mb_core::Notation notation) {
    if (doc.unsaved) return true;
    const auto& edit = doc.pending_edit;
    // A cell that points past the end of the map can no longer be committed, so its text is not
    // held to be an edit.
    if (!edit || !doc.map || edit->row >= doc.map->registers.size()) return false;
    // Compares with the text the cell would show in this notation, so a cell that was merely
    // opened does not count, while a rejected text that differs does.
    return edit->text != cell_text(doc.map->registers[edit->row], Column(edit->column), notation);
}

void editor(Ui& ui, plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    auto& memory = memory_of(doc);
    const auto notation = view.notation();
    const std::vector<std::string>& used_by = memory.used_by.of(view.store().connections, doc.file);
    // Points into the register vector and is used for the pane alone. `shortcuts` below may add or
    // delete registers and move the storage, so this must not be read after that call.
    const mb_core::Register* selected =
        doc.map && doc.selected && *doc.selected < doc.map->registers.size() ? &doc.map->registers[*doc.selected] : nullptr;
    const auto rows = selected ? field_rows(*selected, notation) : std::vector<FieldRow>{};
    // The file is part of the id, so each map's pane has an identity of its own.
    const auto panel_id = tessel_ui::Id::global("map-insp").with(doc.file);
    // Draws the pane first and returns the area it leaves, in which the table is then laid out. It
    // comes before the test for a map, so the connections are shown even without one.
    const Rect rest = tessel_ui::widgets::inspector::panel(ui, panel_id, [&](Ui& panel) {
        const std::string count = device_count_text(used_by.size());
        tessel_ui::widgets::inspector::frame(panel, panel_id, {"Used by", std::string_view(count), std::nullopt},
                                             [&](Ui& body) { detail_pane(body, used_by, selected, rows); });
    });
    if (!doc.map) return;
    if (doc.map->registers.empty()) {
        ui.child(rest, ui.make_id("map-empty-area"), [&](Ui& area) { empty_registers(area, view.sink, doc); });
        return;
    }
    shortcuts(ui, view.sink, doc);
    // The Delete key may just have removed the last register; the code below expects at least one.
    if (!doc.map || doc.map->registers.empty()) return;

    std::vector<float> widths;
    float base = 0;
    for (std::size_t i = 0; i < column_count; ++i) {
        // Only the address column is measured, since its text grows with the notation and the
        // register; the others keep their fixed widths.
        widths.push_back(i == 0 ? text_column_width(ui, widest_address(memory, doc, notation), 72) : column_specs[i].width);
        base += widths.back();
    }
    const float body_width = rest.width();
    // Spare room goes to the label column. With the addresses at their minimum the base is 1160,
    // so a body 1400 wide makes the label 140 + 240 = 380. In a narrower body nothing shrinks and
    // the table scrolls sideways.
    if (body_width > base) widths[std::size_t(Column::Label)] += body_width - base;
    const float total = std::accumulate(widths.begin(), widths.end(), 0.0f);
    // A shortcut or another change may have shortened the list under an open cell.
    if (doc.pending_edit && doc.pending_edit->row >= doc.map->registers.size()) doc.pending_edit.reset();
    // Taken out as it is read, so the row is revealed once; left in place it would pull the view
    // back in each frame and defeat scrolling by hand.
    const auto reveal = std::exchange(doc.scroll_to, std::nullopt);

    GridOutcome out;
    float scroll_x = 0;
    const Rect body({rest.min.x, rest.min.y + grid_header_height}, rest.max);
    {
        const tessel_ui::IdScope scope(fmt::format("map-table{}", doc.file));
        tessel_ui::widgets::wide_scroll_area(ui, "map-table", body, [&](Ui& inner) {
            grid(inner, doc, notation, widths, total, reveal, out);
            scroll_x = tessel_ui::widgets::scroll_view().offset.x;
        });
    }
    ui.ctx().record("map-table", tessel_ui::Response{.rect = body});
    // Drawn after the rows because `scroll_x` is known only once the scroll area has run; drawn
    // earlier, the titles would lag behind the columns.
    header_cells(ui, Rect(rest.min, {rest.max.x, rest.min.y + grid_header_height}), widths, scroll_x);

    if (out.clicked) doc.selected = *out.clicked;
    // The commit goes before the row action: its row number was taken from the list as drawn, and
    // adding or deleting a register would shift it to another one.
    if (out.commit_at) apply_commit(view.sink.toast_slot(), doc, out.commit_at->first, out.commit_at->second, out.commit_text, notation);
    if (out.row_action) {
        const auto [action, row] = *out.row_action;
        register_action(view.sink.toast_slot(), doc, action, row);
    }
}

}  // namespace mb_ui::map_editor
