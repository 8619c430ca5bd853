/*
 * Lays six cells out by hand inside a single allocation and paints them row by row. The width
 * available this frame gives the column count, that gives the row count, and both settle the
 * strip's height before a cell is drawn. Cells are placed by arithmetic on the strip's rectangle,
 * not by the layout.
 */
#include <tessel_ui/widgets/metrics.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets::metrics {
namespace {

constexpr float cell_min_width = 136;
constexpr float row_height = 60;

}  // namespace

int columns(float width) {
    // At least 1, since show() divides by the result: 100 points give 0, raised to 1; 500 give 3.
    return std::clamp(int(std::floor(width / cell_min_width)), 1, 6);
}

void show(Ui& ui, const std::array<Cell, 6>& cells) {
    const float width = ui.available_width();
    const int cols = columns(width);
    // Rounded up: 4 columns make (6 + 3) / 4 = 2 rows, the second holding two cells.
    const int rows = (6 + cols - 1) / cols;
    const Response strip = ui.allocate({width, row_height * float(rows)}, Sense::Hover, "metrics");
    const theme::Colours& c = ui.colours();
    const Painter p = ui.painter();
    const Rect area = strip.rect;
    p.hline(area.min.x, area.max.x, area.max.y - 0.5f, {1, c.border});
    if (!strip.visible) return;
    const float w = width / float(cols);
    for (int i = 0; i < 6; ++i) {
        const Cell& cell = cells[std::size_t(i)];
        const int col = i % cols;
        const int row = i / cols;
        // 59 leaves the last point of row_height to the divider below the cell.
        const Rect rect = Rect::from_min_size({area.min.x + float(col) * w, area.min.y + float(row) * row_height}, {w, 59});
        if (cell.interactive) {
            // Hashing the index with the strip's id gives each cell its own id.
            const Response r = ui.interact(rect, ImHashData(&i, sizeof i, strip.id), Sense::Click);
            if (r.hovered) p.rect_filled(rect, 0, c.faint);
        }
        // With 4 columns the last cell sits in column 1, so the column test alone would draw a
        // line after it.
        if (col != cols - 1 && i != 5) p.vline(rect.max.x - 0.5f, rect.min.y, rect.max.y, {1, c.divider});
        if (row != rows - 1) p.hline(rect.min.x, rect.max.x, rect.max.y + 0.5f, {1, c.divider});

        const float x0 = rect.min.x + 12;
        const float right = rect.max.x - 12;
        float caption_x = x0;
        if (cell.icon) {
            p.glyph({x0 + 6, rect.min.y + 15}, 12, *cell.icon, c.text_secondary);
            caption_x = x0 + 17;
        }
        auto line = [&](std::string_view text, FontId font, Colour colour, float x, float centre_y) {
            if (text.empty()) return;
            const GalleyRef g = one_line(ui.fonts(), text, font, colour, right - x);
            p.galley_in({x, centre_y - g->size.y / 2}, *g, colour);
        };
        line(cell.label, FontId::proportional(11), c.text_secondary, caption_x, rect.min.y + 15);
        line(cell.value, {13, FontFamily::MonoMedium}, cell.colour.value_or(c.text), x0, rect.min.y + 31);
        line(cell.note, FontId::proportional(11), c.text_muted, x0, rect.min.y + 47);
    }
}

}  // namespace tessel_ui::widgets::metrics
