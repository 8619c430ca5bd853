/*
 * Paints the signal table cell by cell: sim_grid_body gives the grid widget a callback, and for
 * each cell it is called with, sim_grid_cell picks the painter by column. A status code is first
 * reduced to a tone, and both the stripe in the node column and the style in the value column come
 * from that tone, so the two cannot disagree. The signals are only read.
 */
#include <opc_ui/simulator/sim_grid.hpp>

#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>

#include <array>
#include <cmath>

namespace opc_ui::simulator {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
namespace rich_grid = tessel_ui::widgets::rich_grid;

constexpr std::string_view edit_glyph = "\uE1F9";
const FontId row_font = FontId::proportional(12.5f);

Colour scaled(Colour c, float f) {
    const auto mul = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(float(v) * f)); };
    return {mul(c.r), mul(c.g), mul(c.b), mul(c.a)};
}

void node_cell(tessel_ui::Ui& body, const rich_grid::CellContext& cell, const live::BenchSignal& s) {
    const auto& c = body.colours();
    if (const auto stripe = stripe_colour(value_tone(s.status), c))
        cell.painter.rect_filled({cell.rect.min, {cell.rect.min.x + 2, cell.rect.max.y}}, 0, *stripe);
    const float drawn = s.group.empty()
                            ? rich_grid::cell_text(cell, body.fonts(), s.name, row_font, c.text)
                            : rich_grid::two_tone_cell(cell, body.fonts(), s.name, c.text, " " + s.group, c.text_muted, row_font);
    // The glyph follows the text by using its drawn width: in a cell from x 0 to 190, a width of
    // 80 puts it at 100. It is dropped from 178 on, where it would run into the cell's right edge.
    const float glyph_x = cell.rect.min.x + 20 + drawn;
    if (s.writable && glyph_x < cell.rect.max.x - 12)
        cell.painter.glyph({glyph_x, cell.rect.centre().y}, FontId{12, tessel_ui::FontFamily::Icons}, edit_glyph, c.text_muted);
}

void value_cell(tessel_ui::Ui& body, const rich_grid::CellContext& cell, const live::BenchSignal& s) {
    const auto& c = body.colours();
    // Value and unit form one job, so they are laid out together; each has its own format, so a
    // Bad value is struck through while its unit is not.
    TextJob job;
    job.append(s.value, 0, value_format(value_tone(s.status), c));
    if (!s.unit.empty()) job.append(" " + s.unit, 0, TextFormat::simple(row_font, c.text_muted));
    rich_grid::cell_job(cell, body.fonts(), std::move(job));
}

}  // namespace

// Whatever is neither bad nor uncertain counts as Good: 0x80000000 is Bad, 0x40000000 Uncertain
// and 0 Good.
ValueTone value_tone(std::uint32_t status) {
    if (opc_core::is_bad(status)) return ValueTone::Bad;
    if (opc_core::is_uncertain(status)) return ValueTone::Uncertain;
    return ValueTone::Good;
}

std::optional<Colour> stripe_colour(ValueTone tone, const tessel_ui::theme::Colours& c) {
    if (tone == ValueTone::Bad) return c.bad;
    if (tone == ValueTone::Uncertain) return c.warn;
    return std::nullopt;
}

TextFormat value_format(ValueTone tone, const tessel_ui::theme::Colours& c) {
    switch (tone) {
    case ValueTone::Good: return TextFormat::simple(row_font, c.code_number);
    case ValueTone::Uncertain: {
        TextFormat f = TextFormat::simple(row_font, c.warn);
        f.italics = true;
        return f;
    }
    case ValueTone::Bad: {
        TextFormat f = TextFormat::simple(row_font, c.bad);
        f.strikethrough = {1, scaled(c.bad, 0.6f)};
        return f;
    }
    }
    // Reached only by a tone outside the enumerators, which is styled like Good.
    return TextFormat::simple(row_font, c.code_number);
}

// The array is static because the span returned only points at it. Its order is tied to the column
// numbers in sim_grid_cell's switch, so a column moved here must be moved there too.
std::span<const tessel_ui::widgets::GridColumn> sim_grid_columns() {
    static const std::array<tessel_ui::widgets::GridColumn, 5> columns{{
        {"node", std::nullopt, 190, false, true},
        {"NodeId", std::nullopt, 200, false, false},
        {"type", std::nullopt, 62, false, false},
        {"value", std::nullopt, 122, true, false},
        {"generator", std::nullopt, 150, false, false},
    }};
    return columns;
}

void sim_grid_cell(tessel_ui::Ui& body, const rich_grid::CellContext& cell, std::span<const live::BenchSignal> signals) {
    if (cell.row >= signals.size()) return;
    const live::BenchSignal& s = signals[cell.row];
    const auto& c = body.colours();
    switch (cell.column) {
    case 0: node_cell(body, cell, s); break;
    case 1: rich_grid::cell_text(cell, body.fonts(), s.node, row_font, c.text_muted); break;
    case 2: rich_grid::cell_text(cell, body.fonts(), s.data_type, FontId::proportional(12), c.text_muted); break;
    case 3: value_cell(body, cell, s); break;
    case 4: rich_grid::cell_text(cell, body.fonts(), s.behaviour, row_font, c.text_muted); break;
    default: break;
    }
}

void sim_grid_body(tessel_ui::Ui& ui, std::string_view conn_id, std::span<const live::BenchSignal> signals) {
    // The id includes the connection, and the scroll id derives from it, so grids of different
    // connections have separate ids.
    const tessel_ui::Id grid = tessel_ui::Id::global("sim-grid").with(conn_id);
    rich_grid::show(ui, grid, grid.with("scroll"), sim_grid_columns(), signals.size(), std::nullopt, std::nullopt, nullptr,
                    [&](tessel_ui::Ui& body, const rich_grid::CellContext& cell) { sim_grid_cell(body, cell, signals); });
}

}  // namespace opc_ui::simulator
