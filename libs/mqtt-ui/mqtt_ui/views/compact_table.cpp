/*
 * Draws a text table in two passes over its rows. The first lays out every header and cell on one
 * line to find the widest text of each column, and `compact_column_widths` turns these into final
 * widths. The second allocates a band for the header and one for each row, and paints the cells
 * cut to those widths. Nothing is kept between calls, so the measuring pass costs time for all
 * rows, also those out of view.
 */
#include <mqtt_ui/views/compact_table.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/text.hpp>

#include <algorithm>

namespace mqtt_ui::views {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;

constexpr float cell_padding = 12;  // added to the widest text of a column
constexpr float side_margin = 12;   // the table's inset at each side
constexpr float header_height = 24;
constexpr float row_height = 22;
// The free column keeps this width even when the others have used up the room; the table is then
// wider than its band.
constexpr float least_free_width = 40;

// The opaque colour that the tint of a highlighted row is mixed with.
Colour base_background(bool dark) { return dark ? Colour::rgb(0x1e1f22) : Colour::rgb(0xffffff); }

// Both the measuring and the painting pass build a cell's text here, so the suffix counts towards
// the width of its column.
TextJob cell_job(const TableCell& cell) {
    TextJob job = TextJob::simple(cell.text, cell.font, cell.colour);
    if (!cell.suffix.empty()) job.append(cell.suffix, 0, tessel_ui::TextFormat::simple(cell.font, cell.suffix_colour));
    return job;
}

}  // namespace

// With 300 available, caps of 0 and 80 and widest texts of 50 and 100, the second column wants 112
// and gets 80; the first is free and gets 300 - 24 - 80 = 196. Its own text width plays no part.
std::vector<float> compact_column_widths(std::span<const TableColumn> columns, std::span<const float> widest,
                                         float available) {
    std::vector<float> widths(columns.size());
    std::optional<std::size_t> free;
    float taken = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A column without a measured width counts as 0 and gets the padding alone.
        const float natural = (i < widest.size() ? widest[i] : 0) + cell_padding;
        // Only the first uncapped column is free; later ones fall through and keep their natural
        // width. The free one is skipped here because its width depends on the sum of all the
        // others.
        if (columns[i].cap <= 0 && !free) {
            free = i;
            continue;
        }
        widths[i] = columns[i].cap > 0 ? std::min(natural, columns[i].cap) : natural;
        taken += widths[i];
    }
    // Without a free column the rest of the room stays empty at the right.
    if (free) widths[*free] = std::max(available - 2 * side_margin - taken, least_free_width);
    return widths;
}

std::optional<std::size_t> compact_table(tessel_ui::Ui& ui, std::span<const TableColumn> columns,
                                         std::span<const TableRow> rows, const std::function<bool(std::size_t)>& highlighted,
                                         bool clickable) {
    const auto& c = ui.colours();
    auto& fonts = ui.fonts();
    std::vector<float> widest(columns.size(), 0);
    std::vector<tessel_ui::GalleyRef> headers;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        headers.push_back(fonts.layout(TextJob::simple(columns[i].header, FontId::proportional(11), c.text_muted)));
        widest[i] = headers.back()->size.x;
    }
    // Rows may be shorter or longer than the column list: missing cells stay blank and surplus
    // ones are ignored, here and when painting.
    for (const TableRow& row : rows)
        for (std::size_t i = 0; i < std::min(row.size(), columns.size()); ++i)
            widest[i] = std::max(widest[i], fonts.layout(cell_job(row[i]))->size.x);
    const float width = ui.available_width();
    const std::vector<float> widths = compact_column_widths(columns, widest, width);

    // A cell's text, cut with "…" to its column and placed by its alignment.
    const auto paint_cell = [&](const tessel_ui::Painter& p, const Rect& band, float x, std::size_t i, const TextJob& job) {
        TextJob cut = job;
        // Half the padding stays as a gap before the next column. Natural widths include 12, so
        // only a capped or squeezed column cuts its text.
        cut.wrap.max_width = std::max(widths[i] - cell_padding / 2, 1.0f);
        cut.wrap.max_rows = 1;
        const auto galley = fonts.layout(cut);
        // Right-aligned text ends 6 before the column's edge: at x = 100, 60 wide, a text of 30
        // starts at 124.
        const float left = columns[i].right ? x + widths[i] - cell_padding / 2 - galley->size.x : x;
        p.galley({left, band.centre().y - galley->size.y / 2}, *galley, c.text);
    };

    const tessel_ui::Response head = ui.allocate({width, header_height}, tessel_ui::Sense::Hover);
    if (head.visible) {
        const tessel_ui::Painter p = ui.painter();
        float x = head.rect.min.x + side_margin;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            paint_cell(p, head.rect, x, i, TextJob::simple(columns[i].header, FontId::proportional(11), c.text_muted));
            x += widths[i];
        }
        p.hline(head.rect.min.x + side_margin, head.rect.max.x - side_margin, p.round_to_pixel_centre(head.rect.max.y - 0.5f),
                {1, c.divider});
    }
    std::optional<std::size_t> clicked;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The id comes from the row's index, so it belongs to the place in the table and not to
        // the content shown there.
        const tessel_ui::Response band =
            ui.allocate({width, row_height}, clickable ? tessel_ui::Sense::Click : tessel_ui::Sense::Hover, ui.make_id(r));
        if (clickable && band.clicked) clicked = r;
        // The band is allocated before this test, so rows out of view still take their height and
        // the scroll extent stays right.
        if (!band.visible) continue;
        const tessel_ui::Painter p = ui.painter();
        const Rect fill({band.rect.min.x + side_margin / 2, band.rect.min.y}, {band.rect.max.x - side_margin / 2, band.rect.max.y});
        // An empty `highlighted` must not be called, as `std::function` would throw. A highlighted
        // row keeps its tint under the pointer, since hover is only the second choice.
        if (highlighted && highlighted(r))
            p.rect_filled(fill, 3, tessel_ui::chrome::mix(c.dark ? Colour::rgb(0xe5675f) : Colour::rgb(0xc9372c),
                                                          base_background(c.dark), 0.09f));
        else if (clickable && band.hovered)
            p.rect_filled(fill, 3, c.dark ? Colour::rgb(0x26282c) : Colour::rgb(0xf4f6fa));
        float x = band.rect.min.x + side_margin;
        for (std::size_t i = 0; i < std::min(rows[r].size(), columns.size()); ++i) {
            paint_cell(p, band.rect, x, i, cell_job(rows[r][i]));
            x += widths[i];
        }
    }
    return clicked;
}

}  // namespace mqtt_ui::views
