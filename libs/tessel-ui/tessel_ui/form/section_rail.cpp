/*
 * Draws a vertical list of sections and turns clicks and navigation keys into a chosen index. Each
 * row is allocated, given the focus if an earlier key asked for it, painted, and then checked for
 * activation and, when focused, for keys. A key's target row goes through an integer in the
 * context's memory, because the row that should take the focus is usually not the one that read
 * the key. The current section belongs to the caller, which has to pass the chosen index back in
 * for the highlight to move.
 */
#include <tessel_ui/form/section_rail.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>

#include <fmt/format.h>

#include <cmath>

namespace tessel_ui::form {
namespace {

constexpr float row_height = 32;
constexpr float row_gap = 2;

// Paints from the response taken at allocation, so a focus requested in this frame is not yet in
// the ring drawn here. The current row's fill wins over the hover fill.
void paint_row(Ui& ui, const RailRow& row, const Response& response, bool current, const SectionRailLook& look) {
    const theme::Colours& c = ui.colours();
    const Rect& r = response.rect;
    const Painter painter = ui.painter();
    if (current) painter.rect_filled(r, 6, c.*look.current_fill);
    else if (response.hovered) painter.rect_filled(r, 6, c.hover);
    // Without state ink this is false for every row: glyphs stay secondary, while the title's own
    // test below still gives the text colour.
    const bool lit = look.state_ink && (current || response.hovered);
    const Colour glyph_ink = lit ? c.text : c.text_secondary;
    const Colour title_ink = lit || !look.state_ink ? c.text : c.text_secondary;
    const ImVec2 glyph_centre{r.min.x + look.glyph_x, r.centre().y};
    painter.glyph(glyph_centre, 14, row.glyph, glyph_ink);
    if (row.marked) painter.circle_filled({glyph_centre.x + look.mark_offset, r.centre().y - 6}, 3, c.bad);
    const auto title = ui.fonts().layout(TextJob::simple(row.title, FontId::proportional(13), title_ink));
    painter.galley({r.min.x + 34, std::round(r.centre().y - title->size.y / 2)}, *title, title_ink);
    if (!row.subtitle.empty()) {
        const auto sub = ui.fonts().layout(TextJob::simple(row.subtitle, FontId::proportional(11), c.text_muted));
        painter.galley({r.max.x - 10 - sub->size.x, std::round(r.centre().y - sub->size.y / 2)}, *sub, c.text_muted);
    }
    if (response.has_focus) widgets::focus_ring(painter, r, 6, c.accent);
}

// The row keys moved to from a focused row, the key consumed; none when no navigation key came.
std::optional<std::size_t> key_on_focused_row(Context& ctx, std::size_t from, std::size_t count) {
    // Tries the keys in this order and consumes the first one found without modifiers, so nothing
    // later in the frame acts on it again.
    for (const Key key : {Key::Down, Key::Up, Key::Home, Key::End})
        if (ctx.consume_key(mods::none, key)) return rail_key_target(from, count, key);
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> rail_key_target(std::size_t from, std::size_t count, Key key) {
    // An empty rail must leave here, since the cases below divide by the count or subtract from
    // it.
    if (count == 0) return std::nullopt;
    switch (key) {
        case Key::Down: return (from + 1) % count;
        // Adding the count first keeps the unsigned value from dropping below zero: from row 0 of
        // 4, (0 + 4 - 1) % 4 = 3, the last row.
        case Key::Up: return (from + count - 1) % count;
        case Key::Home: return 0;
        case Key::End: return count - 1;
        default: return std::nullopt;
    }
}

std::optional<std::size_t> section_rail(Ui& ui, const Rect& area, std::span<const RailRow> rows, std::size_t current,
                                        std::string_view focus_slot, SectionRailLook look) {
    const theme::Colours& c = ui.colours();
    const Painter painter = ui.painter();
    Rect inner = area;
    if (look.column) {
        painter.rect_filled(area, {}, c.panel);
        painter.vline(area.max.x - 0.5f, area.min.y, area.max.y, {1, c.border});
        // The right inset is 9 because the border takes 1 point of it, which leaves 8 points clear
        // on both sides.
        inner = Rect({area.min.x + 8, area.min.y + 10}, {area.max.x - 9, area.max.y - 10});
    }
    // The slot's id comes from the given name alone, so rails that should keep separate focus
    // moves need different names.
    const Id slot = Id::global(focus_slot);
    std::optional<std::size_t> chosen;
    ui.child(inner, ui.make_id("nc-nav-column"), [&](Ui& column) {
        column.set_spacing({0, row_gap});
        Memory& memory = column.ctx().memory();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const Response row = column.allocate({column.available_width(), row_height}, Sense::Click, fmt::format("nc-nav{}", index));
            // A negative number means that no move is waiting, and it is ruled out before the cast
            // to an unsigned index.
            if (const int* wanted = memory.get<int>(slot); wanted && *wanted >= 0 && std::size_t(*wanted) == index) {
                column.request_focus(row);
                // Cleared once served; otherwise the row would ask for the focus again in every
                // frame and the user could not leave it.
                memory.put(slot, -1);
            }
            paint_row(column, rows[index], row, index == current, look);
            if (row.clicked_or_activated()) chosen = index;
            if (!row.has_focus) continue;
            const std::optional<std::size_t> next = key_on_focused_row(column.ctx(), index, rows.size());
            if (!next) continue;
            // A key move also chooses the row, replacing a click found earlier in the loop.
            chosen = next;
            // A target further down is met later in this same loop; one further up, or the row
            // itself, is met by the next frame's loop.
            memory.put(slot, static_cast<int>(*next));
            // Asks for another frame so that the move completes without waiting for more input.
            column.ctx().request_repaint();
        }
    });
    return chosen;
}

}  // namespace tessel_ui::form
