/*
 * Connects a view's cell-drawing function to the shared grid frame and supplies the usual cell
 * contents. For each row the frame hands over, the column widths are walked from the left, and the
 * view's function gets a rectangle and an id for each column in view. The text helpers lay out a
 * single line first and then position it from its measured size. Header titles go through the same
 * cut and placement as body text, which keeps them in line with their columns.
 */
#include <tessel_ui/widgets/rich_grid.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/grid_body.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets::rich_grid {
namespace {

// A negative width, from a cell narrower than its margins, becomes zero. Breaking anywhere lets
// the cut fall inside a word instead of dropping the whole word.
void one_line_cut(TextJob& job, float width) {
    job.wrap.max_width = std::max(width, 0.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = "…";
}

// Places a one-line galley 10 points inside the cell's left edge, or its right end 10 points
// inside the right edge, vertically centred.
float place(const Painter& painter, const Rect& rect, bool align_right, const Galley& g, Colour fallback) {
    // In a cell from 100 to 200, a text 40 wide starts at 110 when left-aligned and at 200 - 10 -
    // 40 = 150 when right-aligned. Only y is rounded.
    const float x = align_right ? rect.max.x - 10 - g.size.x : rect.min.x + 10;
    const float y = std::round(rect.centre().y - g.size.y / 2);
    painter.galley({x, y}, g, fallback);
    return g.size.x;
}

}  // namespace

GridOutput show(Ui& ui, Id grid_id, Id scroll_id, std::span<const GridColumn> columns, std::size_t rows,
                std::optional<std::size_t> selected, std::optional<std::size_t> scroll_to, const RowTint& tint,
                const CellFn& cell) {
    detail::GridSpec spec;
    spec.grid_id = grid_id;
    spec.scroll_id = scroll_id;
    spec.columns = columns;
    spec.rows = rows;
    spec.selected = selected;
    spec.scroll_to = scroll_to;
    spec.tint = tint;
    const Id cell_base = grid_id.with("cell");
    return detail::grid_frame(ui, spec, [&](Ui& body, const detail::GridRow& row, std::span<const float> widths) {
        // Calling an empty std::function throws, so without a cell function the rows simply get no
        // cell contents.
        if (!cell) return;
        const Painter painter = body.painter();
        float x = row.content_left;
        for (std::size_t j = 0; j < widths.size(); ++j) {
            const Rect rect({x, row.band.min.y}, {x + widths[j], row.band.max.y});
            // Advances before the visibility tests, so that a skipped column still shifts the ones
            // after it.
            x += widths[j];
            // Columns run left to right, so one that ends before the view is skipped, while the
            // first that starts past it ends the row. With widths 100, 200, 100 from 0 and a view
            // from 120 to 300, only the middle column is drawn.
            if (rect.max.x <= row.visible.min.x) continue;
            if (rect.min.x >= row.visible.max.x) break;
            // The id depends on row and column numbers, not on content, so widget state stays with
            // the position when the view's rows shift.
            const CellContext context{painter, cell_base.with(std::uint64_t(row.index)).with(std::uint64_t(j)), rect,
                                      row.index, j, columns[j].align_right};
            cell(body, context);
        }
    });
}

float cell_text(const CellContext& cell, Fonts& fonts, std::string_view text, FontId font, Colour colour) {
    return cell_job(cell, fonts, TextJob::simple(text, font, colour));
}

float cell_job(const CellContext& cell, Fonts& fonts, TextJob job) {
    // The 20 is the 10-point margin on both sides that `place` assumes; change the two together.
    one_line_cut(job, cell.rect.width() - 20);
    const GalleyRef g = fonts.layout(job);
    return place(cell.painter, cell.rect, cell.align_right, *g, theme::colours(cell.painter.ctx()).text);
}

void icon_cell(const CellContext& cell, Fonts& fonts, std::string_view glyph, Colour glyph_colour,
               std::string_view text, Colour text_colour) {
    const float cy = cell.rect.centre().y;
    cell.painter.glyph({cell.rect.min.x + 16, cy}, 12, glyph, glyph_colour);
    // The glyph, 12 wide and centred at 16, covers 10 to 22, which leaves a gap of 5 before the
    // text. The column's alignment is not consulted here.
    const float left = cell.rect.min.x + 27;
    const GalleyRef g = one_line(fonts, text, FontId::proportional(12), text_colour, cell.rect.max.x - 10 - left);
    cell.painter.galley({left, std::round(cy - g->size.y / 2)}, *g, text_colour);
}

float two_tone_cell(const CellContext& cell, Fonts& fonts, std::string_view first, Colour first_colour,
                    std::string_view second, Colour second_colour, FontId font) {
    TextJob job = TextJob::single(first, TextFormat::simple(font, first_colour));
    job.append(second, 0, TextFormat::simple(font, second_colour));
    return cell_job(cell, fonts, std::move(job));
}

Response button_cell(Ui& body, const CellContext& cell, std::string_view label, std::optional<std::string_view> glyph,
                     bool outline) {
    const theme::Colours& c = body.colours();
    const FontId font = FontId::monospace(12);
    const GalleyRef text = body.fonts().layout(TextJob::simple(label, font, c.text));
    // The label gets 8 points on each side and a glyph adds 17: a label 50 wide with a glyph asks
    // for 50 + 16 + 17 = 83.
    const float width = std::min(text->size.x + 16 + (glyph ? 17.0f : 0.0f), cell.rect.width() - 4);
    const float top = std::round(cell.rect.centre().y - 11);
    const Rect rect({cell.rect.min.x + 8, top}, {cell.rect.min.x + 8 + std::max(width, 0.0f), top + 22});
    Response r = body.interact(rect, cell.id.with("btn").value(), Sense::Click);
    // The response is returned even when nothing is painted, so the caller can read it the same
    // way in both cases.
    if (!r.visible) return r;
    const Painter& painter = cell.painter;
    if (r.hovered || r.pressed) painter.rect_filled(rect, 4, c.hover);
    if (outline) painter.rect_stroke(rect, 4, Stroke{1, c.field_border});
    const float cy = rect.centre().y;
    if (glyph) painter.glyph({rect.min.x + 14, cy}, 12, *glyph, c.text);
    // The label was laid out at its full width, so the clip is what holds it inside a button that
    // had to be narrowed.
    const Painter clipped = painter.with_clip(rect);
    clipped.galley({rect.min.x + (glyph ? 25.0f : 8.0f), std::round(cy - text->size.y / 2)}, *text, c.text);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

void header_cell(Ui& ui, const Painter& painter, const GridColumn& column, const Rect& rect) {
    const theme::Colours& c = ui.colours();
    TextJob job = TextJob::single(column.title, TextFormat::simple(theme::medium(12), c.text));
    if (column.unit) job.append(*column.unit, 6, TextFormat::simple(FontId::monospace(10.5f), c.text_muted));
    // The cut applies to title and unit as one line, so when space runs short the unit at the end
    // goes first.
    one_line_cut(job, rect.width() - 20);
    const GalleyRef g = ui.fonts().layout(job);
    place(painter.with_clip(rect), rect, column.align_right, *g, c.text);
    // Half a point in from the edge, the 1-point line lies wholly inside this cell. It uses the
    // unclipped painter.
    painter.vline(rect.max.x - 0.5f, rect.min.y, rect.max.y, Stroke{1, c.divider});
}

}  // namespace tessel_ui::widgets::rich_grid
