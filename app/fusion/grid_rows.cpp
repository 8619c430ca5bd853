/*
 * Draws two grids, one of tags with their live values and one of pairs with the verdict of their
 * check, a cell at a time through a callback handed to `rich_grid::show`. Each grid has a column
 * list and a drawing function that agree by position alone: the callback switches on the column
 * index. Rows come from a span or from a function that is asked by index, the span form being a
 * thin wrapper over the other. Both grids end in a button cell whose menu turns a choice into an
 * `AppAction` appended to the caller's `actions`. Apart from copying an address to the clipboard,
 * nothing is carried out while drawing.
 */
#include "fusion/grid_rows.hpp"

#include "app_helpers/colour.hpp"
#include "frame/menus.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <cmath>

namespace halvex::fusion::tags {
namespace {

namespace icons = tessel_ui::icons;
namespace rich_grid = tessel_ui::widgets::rich_grid;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::widgets::GridColumn;

// Identifiers, addresses and figures use the monospaced font, names and units the proportional
// one. `value_cell` picks its own 12 point proportional font for values that are not `mono`.
constexpr FontId mono = FontId::monospace(12.5f);
constexpr FontId prop = FontId::proportional(13);

// A value text on one line, by the column's alignment; a stale value italic with an underline.
void value_cell(const rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const tessel_ui::theme::Colours& c,
                const ValueCell& v) {
    // The underline below takes this same colour, so a stale value keeps its tone and differs in
    // style alone.
    const Colour col = tone_colour(c, v.tone);
    tessel_ui::TextFormat format = tessel_ui::TextFormat::simple(v.mono ? mono : FontId::proportional(12), col);
    if (v.stale) {
        format.italics = true;
        format.underline = tessel_ui::Stroke{1, col};
    }
    rich_grid::cell_job(cell, fonts, tessel_ui::TextJob::single(v.text, format));
    // The text is painted straight into the cell and yields no `Response`, so one is filled in by
    // hand with what the tooltip is given: context, id, rectangle and the hover found here. The
    // tooltip repeats the cell's own text, for values that ask for it.
    if (v.tooltip && tessel_ui::pointer_over(cell.rect)) {
        tessel_ui::Response r;
        r.ctx = &cell.painter.ctx();
        r.id = cell.id.value();
        r.rect = cell.rect;
        r.hovered = true;
        tessel_ui::chrome::tooltip(r, v.text, tessel_ui::chrome::TooltipPlacement::above());
    }
}

// An 8 × 8 colour mark 10 points inside the cell's left edge.
void connection_mark(const rich_grid::CellContext& cell, Colour mark) {
    // The mark is centred on the row's height: in a cell whose left edge is at 100 and whose
    // centre is at 50, it covers 110 to 118 across and 46 to 54 down.
    const float cy = cell.rect.centre().y;
    cell.painter.rect_filled(tessel_ui::Rect({cell.rect.min.x + 10, cy - 4}, {cell.rect.min.x + 18, cy + 4}), 2, mark);
}

// What a menu entry does with the row's id (and, for a tag, its address).
enum class Does : std::uint8_t { OpenSource, Write, EditTag, CopyAddress, DeleteTag, EditPair, DeletePair };

// The entries are written as positional aggregates, so the order of these fields matters: the two
// trailing flags are `danger`, then `separator_before`. "Edit…" of a tag passes false, true to get
// a separator without the danger look.
struct MenuItem {
    tessel_ui::icons::Glyph glyph;
    const char* label;
    Does does;
    bool danger = false;
    bool separator_before = false;
};

// `address` matters to `CopyAddress` alone; the other entries carry just the id.
AppAction action_of(Does does, const std::string& id, const std::string& address) {
    switch (does) {
        case Does::OpenSource: return frame::act::OpenTagSource{id};
        case Does::Write: return frame::act::WriteTag{id};
        case Does::EditTag: return frame::act::EditTag{id};
        case Does::CopyAddress:
            return frame::act::Toast{"Address copied", address, std::string(icons::copy), halvex::Tone::None};
        case Does::DeleteTag: return frame::act::ConfirmDeleteTag{id};
        case Does::EditPair: return frame::act::EditPair{id};
        // Leaves the switch for the return after it, so that every path through the function
        // returns a value. There is no default case, which lets a compiler warn when a new `Does`
        // value is not handled here.
        case Does::DeletePair: break;
    }
    return frame::act::ConfirmDeletePair{id};
}

// The "More actions" button and the row's menu under it.
void actions_cell(tessel_ui::Ui& body, const rich_grid::CellContext& cell, const std::string& key,
                  const std::optional<std::string>& pending, std::string_view caption, std::span<const MenuItem> items,
                  const std::string& id, const std::string& address, std::vector<AppAction>& actions) {
    // The row's band lies under the button: let the button take the pointer.
    tessel_ui::let_later_items_take_pointer();
    const tessel_ui::Response button = rich_grid::button_cell(body, cell, "", icons::more_horizontal);
    tessel_ui::chrome::tooltip(button, "More actions", tessel_ui::chrome::TooltipPlacement::above());
    const ImGuiID menu_id = tessel_ui::popup::menu_below_id(button);
    // Opens the menu without a click when the caller names this row's key. The request is read
    // here and not cleared: while it still names the row, a closed menu is opened again on the
    // next draw.
    if (pending && *pending == key && !tessel_ui::popup::is_open(menu_id)) tessel_ui::popup::open(menu_id);
    tessel_ui::popup::menu_below(body, button, 4, tessel_ui::popup::frame(body.colours()), [&](tessel_ui::Ui& menu) {
        // No vertical gap between entries; the horizontal spacing stays as it was.
        menu.set_spacing({menu.spacing().x, 0});
        tessel_ui::widgets::caption(menu, caption);
        for (const MenuItem& item : items) {
            if (item.separator_before) tessel_ui::widgets::separator(menu);
            if (tessel_ui::popup::chosen(
                    tessel_ui::widgets::menu_item(menu, item.glyph, item.label, std::nullopt, item.danger, true, 2))) {
                // The copy itself happens here, since the action made for this entry is just the
                // toast that reports it.
                if (item.does == Does::CopyAddress) tessel_ui::copy_text(address);
                actions.push_back(action_of(item.does, id, address));
            }
        }
    });
}

GridColumn column(std::string title, float width, bool right = false) {
    GridColumn c;
    c.title = std::move(title);
    c.width = width;
    c.align_right = right;
    return c;
}

}  // namespace

// The positions are the case numbers in `tag_rows`: a column added, moved or removed here needs
// the same change there. The untitled last one holds the menu button.
std::vector<GridColumn> tag_columns() {
    return {column("tag", 210),      column("connection", 160), column("protocol", 80),
            column("address", 240),  column("value", 170, true), column("unit", 64),
            column("st", 40),        column("updated", 90),     column("", 36)};
}

// Tied in the same way to the cases in `pair_rows`. The untitled columns hold the status glyph,
// the arrow between the two values and the menu button.
std::vector<GridColumn> pair_columns() {
    return {column("", 32),           column("pair", 170),    column("source", 120, true),
            column("", 26),           column("published", 120, true), column("Δ", 86, true),
            column("lag", 76, true),  column("check", 90),    column("", 36)};
}

tessel_ui::widgets::GridOutput tag_rows(tessel_ui::Ui& ui, const RowsInput& in, std::span<const TagValueRow> rows,
                                        std::int64_t now_ms, std::vector<AppAction>& actions) {
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // row, and the drawing function keeps a pointer to what it gets.
    return tag_rows(ui, in, rows.size(), [&](std::size_t i) -> const TagValueRow& { return rows[i]; }, now_ms, actions);
}

// `row_at` must return a reference that stays valid while the cells of that row are drawn, because
// its address is kept from one cell to the next. It is called with indexes below `count`.
tessel_ui::widgets::GridOutput tag_rows(tessel_ui::Ui& ui, const RowsInput& in, std::size_t count, const TagRowAt& row_at,
                                        std::int64_t now_ms, std::vector<AppAction>& actions) {
    tessel_ui::Fonts& fonts = ui.fonts();
    const tessel_ui::theme::Colours& c = ui.colours();
    static constexpr MenuItem with_source[] = {
        {icons::external_link, "Open at source", Does::OpenSource},
        {icons::pencil, "Write…", Does::Write},
        {icons::sliders_horizontal, "Edit…", Does::EditTag, false, true},
        {icons::copy, "Copy address", Does::CopyAddress},
        {icons::trash_2, "Delete…", Does::DeleteTag, true, true},
    };
    const std::span<const MenuItem> with = with_source;
    // Drops the first entry for a tag without a source, leaving four that begin with "Write…".
    // "Open at source" therefore has to stay first in the array.
    const std::span<const MenuItem> without = with.subspan(1);
    // The cells of a row come one after the other: the row is asked for once.
    std::optional<std::size_t> current;
    const TagValueRow* row_ptr = nullptr;
    return rich_grid::show(
        ui, in.grid_id, in.scroll_id, in.columns, count, in.selected, in.scroll_to, nullptr,
        [&](tessel_ui::Ui& body, const rich_grid::CellContext& cell) {
            // A cell past the last row draws nothing and never reaches `row_at`.
            if (cell.row >= count) return;
            // `current` starts empty and an empty optional differs from every index, so the first
            // cell drawn, even one of row 0, sets `row_ptr` before it is read.
            if (current != cell.row) {
                current = cell.row;
                row_ptr = &row_at(cell.row);
            }
            const TagValueRow& row = *row_ptr;
            switch (cell.column) {
                case 0: rich_grid::cell_text(cell, fonts, row.label, mono, c.text); break;
                case 1: {
                    connection_mark(cell, Colour::argb(row.colour));
                    // The text is given a copy of the cell whose left edge lies 14 points further
                    // right, to make room for the mark; the right edge does not move.
                    rich_grid::CellContext shifted = cell;
                    shifted.rect.min.x += 14;
                    rich_grid::cell_text(shifted, fonts, row.connection, prop, c.text);
                    break;
                }
                case 2: rich_grid::cell_text(cell, fonts, row.protocol, prop, c.text_muted); break;
                case 3: rich_grid::cell_text(cell, fonts, row.address, mono, c.text_secondary); break;
                case 4: value_cell(cell, fonts, c, tag_value_cell(row.reading)); break;
                case 5: rich_grid::cell_text(cell, fonts, row.eu, prop, c.text_muted); break;
                case 6: {
                    const GlyphCell g = quality_glyph(row.reading);
                    cell.painter.glyph({cell.rect.min.x + 16, cell.rect.centre().y}, 12, g.glyph, tone_colour(c, g.tone));
                    break;
                }
                case 7: rich_grid::cell_text(cell, fonts, age_cell(row.reading, now_ms), mono, c.text_muted); break;
                case 8:
                    // The "t:" prefix keeps tag keys apart from pair keys: a tag and a pair that
                    // both have the id 7 give "t:7" and "p:7", so a pending menu opens for the
                    // right one.
                    actions_cell(body, cell, "t:" + row.id, in.pending_menu, row.label, row.has_source ? with : without,
                                 row.id, row.address, actions);
                    break;
                default: break;
            }
        });
}

tessel_ui::widgets::GridOutput pair_rows(tessel_ui::Ui& ui, const RowsInput& in, std::span<const PairCheck> rows,
                                         std::vector<AppAction>& actions) {
    return pair_rows(ui, in, rows.size(), [&](std::size_t i) -> const PairCheck& { return rows[i]; }, actions);
}

tessel_ui::widgets::GridOutput pair_rows(tessel_ui::Ui& ui, const RowsInput& in, std::size_t count, const PairRowAt& row_at,
                                         std::vector<AppAction>& actions) {
    tessel_ui::Fonts& fonts = ui.fonts();
    const tessel_ui::theme::Colours& c = ui.colours();
    static constexpr MenuItem items[] = {
        {icons::sliders_horizontal, "Edit…", Does::EditPair},
        {icons::trash_2, "Delete…", Does::DeletePair, true, true},
    };
    // One end of a pair: the mark at the left edge and the value in the same cell. Both columns
    // that use it are right-aligned, so unlike a tag's connection name the value is not shifted.
    // The colour comes as hex text here and is parsed for each cell drawn.
    auto side = [&](const rich_grid::CellContext& cell, const registry::TagDetail& detail) {
        connection_mark(cell, Colour::argb(parse_hex_colour(detail.colour)));
        value_cell(cell, fonts, c, pair_value_cell(detail.reading));
    };
    std::optional<std::size_t> current;
    const PairCheck* row_ptr = nullptr;
    return rich_grid::show(
        ui, in.grid_id, in.scroll_id, in.columns, count, in.selected, in.scroll_to, nullptr,
        [&](tessel_ui::Ui& body, const rich_grid::CellContext& cell) {
            if (cell.row >= count) return;
            // The same one-row cache as in `tag_rows`, with the same demand on the reference
            // `row_at` returns.
            if (current != cell.row) {
                current = cell.row;
                row_ptr = &row_at(cell.row);
            }
            const PairCheck& row = *row_ptr;
            // Supplies both the first column's glyph and the check column's text, each with a tone
            // of its own.
            const StatusLook look = status_look(row.status);
            const float cy = cell.rect.centre().y;
            switch (cell.column) {
                case 0: cell.painter.glyph({cell.rect.min.x + 16, cy}, 12, look.glyph, tone_colour(c, look.glyph_tone)); break;
                case 1: rich_grid::cell_text(cell, fonts, row.label, prop, c.text); break;
                case 2: side(cell, row.source); break;
                case 3: cell.painter.glyph({cell.rect.min.x + 13, cy}, 12, icons::arrow_right, c.text_muted); break;
                case 4: side(cell, row.published); break;
                case 5:
                    // The difference turns to the bad colour for `Mismatch` alone; under any other
                    // status it keeps the normal text colour, even when it is not zero.
                    rich_grid::cell_text(cell, fonts, delta_text(row.delta), mono,
                                         row.status == PairStatus::Mismatch ? c.bad : c.text);
                    break;
                case 6: rich_grid::cell_text(cell, fonts, lag_text(row.lag), mono, c.text); break;
                case 7: rich_grid::cell_text(cell, fonts, look.check, mono, tone_colour(c, look.check_tone)); break;
                // The address is empty because a pair's menu has no copy entry to use it.
                case 8: actions_cell(body, cell, "p:" + row.id, in.pending_menu, row.label, items, row.id, {}, actions); break;
                default: break;
            }
        });
}

}  // namespace halvex::fusion::tags
