/*
 * Draws a header and one fixed-height row per series into a single rectangle taken from the
 * layout. stats_table reserves that rectangle first, then works out one set of column edges and
 * hands it to header and series_row, so titles and figures share the same columns. Most cells go
 * through cell_text; the series cell paints its dot and names itself. Nothing is kept between
 * calls: minimum, average and maximum come ready-made in the input, while the current value is
 * read from the row.
 */
#include <opc_ui/views/chart/stats_table.hpp>

#include <opc_ui/views/chart/series_choice.hpp>

#include <tessel_ui/widgets/chart.hpp>

#include <array>
#include <cmath>
#include <limits>

namespace opc_ui::views::chart {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Painter;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float header_height = 28;
constexpr float row_height = 26;
constexpr float cell_inset = 12;
constexpr float figure_width = 86;
constexpr float unit_width = 70;
// What the five columns after the series name take up: 4 * 86 + 70 = 414.
constexpr float fixed_width = 4 * figure_width + unit_width;
constexpr float min_series_width = 120;
constexpr FontId figure_font = FontId::proportional(12.5f);

// In screen order. Unscoped, so that a column serves as an index and NowColumn + k picks the k-th
// figure's column; ColumnCount sizes the arrays and has to stay last.
enum Column : std::size_t { SeriesColumn, NowColumn, MinColumn, AvgColumn, MaxColumn, UnitColumn, ColumnCount };

using Edges = std::array<float, ColumnCount + 1>;

// Column i lies between edges[i] and edges[i + 1]. The series column takes what the fixed ones
// leave: 386 of a width of 800. Of 500 only 86 would be left, so it keeps its minimum of 120 and
// the columns end at 534, past the given width.
Edges column_edges(float left, float width) {
    const float widths[ColumnCount] = {std::max(width - fixed_width, min_series_width), figure_width, figure_width,
                                       figure_width, figure_width, unit_width};
    Edges edges{left};
    for (std::size_t i = 0; i < ColumnCount; ++i) edges[i + 1] = edges[i] + widths[i];
    return edges;
}

// The text is laid out before it is placed, because right alignment needs its width. The clip
// keeps a text wider than its cell out of the neighbouring columns.
void cell_text(const Painter& p, Ui& ui, const Rect& cell, std::string_view text, FontId font, Colour colour, bool right) {
    const auto galley = ui.fonts().layout(TextJob::simple(text, font, colour));
    const float x = right ? cell.max.x - cell_inset - galley->size.x : cell.min.x + cell_inset;
    p.with_clip(cell).galley({x, std::round(cell.centre().y - galley->size.y / 2)}, *galley, colour);
}

Rect cell_of(const Edges& edges, std::size_t column, float top, float height) {
    return Rect({edges[column], top}, {edges[column + 1], top + height});
}

void header(Ui& ui, const Painter& p, const Edges& edges, float top, float right, std::string_view value_column) {
    const auto& c = ui.colours();
    p.rect_filled(Rect({edges[0], top}, {right, top + header_height}), 0, c.popup);
    // Half a unit above the bottom edge, so that a line one unit thick lies wholly inside the
    // header.
    p.hline(edges[0], right, top + header_height - 0.5f, {1, c.border});
    const std::string_view titles[ColumnCount] = {"series", value_column, "min", "avg", "max", "unit"};
    for (std::size_t i = 0; i < ColumnCount; ++i)
        cell_text(p, ui, cell_of(edges, i, top, header_height), titles[i], FontId::proportional(11), c.text_secondary, i != 0);
}

// The dot, the display name and, when it fits in the column, the parent name after it.
void series_cell(Ui& ui, const Painter& p, const Rect& cell, const items::ItemRow& row, std::size_t position) {
    const auto& c = ui.colours();
    const float middle = cell.centre().y;
    // The colour goes by the row's position, so the series have to come in chart order for a dot
    // to match its line.
    p.circle_filled({cell.min.x + 18, middle}, 4, tessel_ui::widgets::chart::series_colour(c, position));
    const auto name = ui.fonts().layout(TextJob::simple(row.name, tessel_ui::theme::medium(13), c.text));
    const Painter clipped = p.with_clip(cell);
    clipped.galley({cell.min.x + 30, std::round(middle - name->size.y / 2)}, *name, c.text);
    if (!row.owner) return;
    const auto parent = ui.fonts().layout(TextJob::simple(*row.owner, FontId::proportional(12), c.text_muted));
    // The parent name starts 6 after the display name and is left out whole when it would cross
    // the cell's right edge. In a cell from 0 to 200, a name 100 wide puts it at 136, so it may be
    // 64 wide at most.
    const float at = cell.min.x + 30 + name->size.x + 6;
    if (at + parent->size.x <= cell.max.x) clipped.galley({at, std::round(middle - parent->size.y / 2)}, *parent, c.text_muted);
}

void series_row(Ui& ui, const Painter& p, const Edges& edges, float top, const StatsInput& in, std::size_t i) {
    const auto& c = ui.colours();
    const items::ItemRow& row = *in.series[i];
    // A series with no entry in the figures gets the default stats, all NaN, instead of a read
    // past the end of the span.
    const WindowStats stats = i < in.figures.size() ? in.figures[i].stats : WindowStats{};
    series_cell(ui, p, cell_of(edges, SeriesColumn, top, row_height), row, i);
    // A value that is not a numeric scalar becomes NaN and so takes the same path as a missing
    // figure.
    const double now = numeric_scalar(row.value).value_or(std::numeric_limits<double>::quiet_NaN());
    // In the order of the columns from NowColumn to MaxColumn; the loop below relies on it.
    const double figures[] = {now, stats.min, stats.avg, stats.max};
    for (std::size_t k = 0; k < std::size(figures); ++k)
        cell_text(p, ui, cell_of(edges, NowColumn + k, top, row_height), stats_text(figures[k], row.decimals), figure_font,
                  k == 0 ? c.code_number : c.text, true);
    cell_text(p, ui, cell_of(edges, UnitColumn, top, row_height), row.units, FontId::proportional(12), c.text_muted, false);
}

}  // namespace

std::string stats_text(double value, std::uint8_t decimals) {
    std::string out;
    tessel_ui::widgets::chart::format_tick(out, decimals, value);
    return out;
}

void stats_table(Ui& ui, const StatsInput& in) {
    // Three series take 28 + 3 * 26 = 106; without series only the header's 28 is reserved.
    const float height = header_height + row_height * static_cast<float>(in.series.size());
    const Rect area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, "chart-stats").rect;
    const Painter p = ui.painter().with_clip(area);
    const Edges edges = column_edges(area.min.x, area.width());
    header(ui, p, edges, area.min.y, area.max.x, in.value_column);
    for (std::size_t i = 0; i < in.series.size(); ++i) {
        const float top = area.min.y + header_height + row_height * static_cast<float>(i);
        // The first row needs no divider, as the header already ends in a line.
        if (i > 0) p.hline(area.min.x, area.max.x, top + 0.5f, {1, ui.colours().divider});
        series_row(ui, p, edges, top, in, i);
    }
}

}  // namespace opc_ui::views::chart
