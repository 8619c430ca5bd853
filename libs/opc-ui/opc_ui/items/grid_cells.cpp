/*
 * Turns one item and column into a cell of text, tone and flags, and separately draws such a cell
 * into the rectangle the grid supplies. item_cell picks the builder for the column and does no
 * drawing; paint_item_cell takes the result and resolves its tones to palette colours through
 * tone_colour. The painter chooses font, fill and stripe by context.column, so that must be the
 * column the cell was built for. Both value_cell overloads share one builder, which keeps text and
 * colour the same inside and outside the grid.
 */
#include <opc_ui/items/grid.hpp>

#include <opc_ui/views/data_value_view.hpp>
#include <opc_ui/views/node_identity.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace opc_ui::items {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;

// A source clock this far from the server's is worth a second look.
constexpr std::int64_t skew_warned_above_ms = 2'000;

const FontId cell_font = FontId::monospace(12.5f);
const FontId type_font = FontId::proportional(12);
const FontId glyph_font{12, FontFamily::Icons};
// paint_pencil adds this to the drawn width to find the end of the name, so it has to agree with
// where cell_job starts its text, or the pencil shifts.
constexpr float text_inset = 10;
constexpr float stripe_width = 2;
constexpr float pencil_gap = 10;         // from the end of the name to the pencil's centre
constexpr float pencil_clearance = 12;   // the pencil's centre keeps this far from the right edge
constexpr float value_fill_opacity = 0.16f;
constexpr float strike_opacity = 0.6f;

ItemCell text_cell(std::string text, CellTone tone) {
    ItemCell cell;
    cell.text = std::move(text);
    cell.tone = tone;
    return cell;
}

// The cell keeps only a view of `glyph`, so the characters must outlive the cell. The text stays
// empty, as the glyph column paints nothing but the glyph.
ItemCell glyph_of(std::string_view glyph, CellTone tone) {
    ItemCell cell;
    cell.glyph = glyph;
    cell.tone = tone;
    return cell;
}

bool is_numeric(const opc_core::Variant& v) { return opc_core::numeric_value(v).has_value(); }

// Boolean is tested before the numeric check, so it takes the keyword tone whatever numeric_value
// makes of it. A value without a scalar is muted, and a number is a keyword only when it carries a
// label.
CellTone good_value_tone(const ItemRow& row) {
    const opc_core::Variant* scalar = row.value.scalar();
    if (!scalar) return CellTone::Muted;
    if (std::holds_alternative<bool>(*scalar)) return CellTone::Keyword;
    if (std::holds_alternative<opc_core::NullableString>(*scalar)) return CellTone::String;
    if (is_numeric(*scalar)) return row.value_label ? CellTone::Keyword : CellTone::Number;
    return CellTone::Muted;
}

}  // namespace

ItemCell value_cell(const ItemRow& row) {
    ItemCell cell;
    cell.text = row.value_text.empty() ? views::value_text(row.value, row.value_label, row.decimals).text
                                       : row.value_text;
    // Severity outranks type: the type's tone and the trailing number are worked out only for a
    // Good value, so a Bad or Uncertain labelled value shows no number after it.
    switch (views::severity_of(row.status)) {
    case views::Severity::Bad:
        cell.tone = CellTone::Bad;
        cell.struck = true;
        break;
    case views::Severity::Uncertain:
        cell.tone = CellTone::Warn;
        cell.italic = true;
        break;
    case views::Severity::Good:
        cell.tone = good_value_tone(row);
        // A label stands for a number: the number itself follows, so the raw value stays readable.
        if (const opc_core::Variant* scalar = row.value.scalar(); scalar && row.value_label)
            if (const auto number = opc_core::numeric_value(*scalar))
                cell.trailer = hvx_core::shortest_decimal::plain(*number);
        break;
    }
    return cell;
}

namespace {

// Any code of Good severity reads as the plain word, whatever its own name; the other severities
// spell out the code.
ItemCell status_cell(std::uint32_t status) {
    const views::Severity severity = views::severity_of(status);
    if (severity == views::Severity::Good) return text_cell("Good", CellTone::Muted);
    return text_cell(opc_core::codec::text::status_code_text(status).str(),
                     severity == views::Severity::Bad ? CellTone::Bad : CellTone::Warn);
}

ItemCell source_time_cell(const SnapshotItem& item) {
    const ItemRow& row = *item;
    // A held value: how long the gateway has kept it says more than its milliseconds.
    if (item.stale)
        return text_cell(views::format_clock(row.time_ms) + " · " + views::format_age(item.age_ms) + " ago", CellTone::Warn);
    // The difference counts in both directions and must exceed the limit: 2000 ms apart stays
    // muted, 2001 ms warns. A held value has already returned above and is not tested for skew.
    const bool skewed = std::llabs(row.time_ms - row.server_time_ms) > skew_warned_above_ms;
    return text_cell(views::format_clock_ms(row.time_ms), skewed ? CellTone::Warn : CellTone::Muted);
}

// Shows the revised interval, not the requested one: with 100 requested and 250 revised, the 250
// appears with an asterisk in the warning tone.
ItemCell sampling_cell(const ItemRow& row) {
    const bool revised = row.revised_ms != row.requested_ms;
    return text_cell(views::format_ms(row.revised_ms) + (revised ? "*" : ""), revised ? CellTone::Warn : CellTone::Muted);
}

ItemCell glyph_cell(std::uint32_t status) {
    switch (views::severity_of(status)) {
    case views::Severity::Bad: return glyph_of(tessel_ui::icons::x_circle, CellTone::Bad);
    case views::Severity::Uncertain: return glyph_of(tessel_ui::icons::alert_triangle, CellTone::Warn);
    case views::Severity::Good: break;
    }
    return glyph_of(tessel_ui::icons::check_circle_2, CellTone::Good);
}

// Selection changes only the number's tone; the stripe follows the status alone, so a selected Bad
// row keeps it.
ItemCell handle_cell(const ItemRow& row, bool selected) {
    ItemCell cell = text_cell(std::to_string(row.handle.value), selected ? CellTone::Text : CellTone::Muted);
    switch (views::severity_of(row.status)) {
    case views::Severity::Bad: cell.stripe = CellTone::Bad; break;
    case views::Severity::Uncertain: cell.stripe = CellTone::Warn; break;
    case views::Severity::Good: break;
    }
    return cell;
}

ItemCell name_cell(const ItemRow& row, const live::ConnSnapshot& conn) {
    ItemCell cell = text_cell(row.name, CellTone::Text);
    cell.trailer = row.owner.value_or("");
    // Only the value 1 counts as writable, and a read-only guard hides the pencil even then.
    cell.pencil = row.writable == 1 && conn.guard != live::Guard::ReadOnly;
    return cell;
}

// One line of `cell.text` (and its muted trailer) in `font`; returns the drawn width.
float paint_text(const tessel_ui::widgets::rich_grid::CellContext& context, tessel_ui::Fonts& fonts,
                 const ItemCell& cell, const tessel_ui::theme::Colours& c, FontId font) {
    tessel_ui::TextFormat format = tessel_ui::TextFormat::simple(font, tone_colour(cell.tone, c));
    format.italics = cell.italic;
    if (cell.struck) format.strikethrough = {1, c.bad.multiply(strike_opacity)};
    tessel_ui::TextJob job = tessel_ui::TextJob::single(cell.text, format);
    // The trailer has a format of its own, so the italics or strike of the main text do not run
    // into it. The joining space belongs to the trailer, and the returned width covers both parts,
    // which puts the pencil after the trailer.
    if (!cell.trailer.empty()) job.append(" " + cell.trailer, 0, tessel_ui::TextFormat::simple(font, c.text_muted));
    return tessel_ui::widgets::rich_grid::cell_job(context, fonts, std::move(job));
}

void paint_pencil(const tessel_ui::widgets::rich_grid::CellContext& context, float text_width,
                  const tessel_ui::theme::Colours& c) {
    // Leaves the pencil out rather than let it crowd the right edge. In a 270 px name cell the
    // centre must stay below 258, so with 10 px of inset and 10 px of gap a text 238 px wide or
    // more gets no pencil.
    const float x = context.rect.min.x + text_inset + text_width + pencil_gap;
    if (x >= context.rect.max.x - pencil_clearance) return;
    context.painter.glyph({x, context.rect.centre().y}, glyph_font, tessel_ui::icons::pencil, c.text_muted);
}

}  // namespace

tessel_ui::Colour tone_colour(CellTone tone, const tessel_ui::theme::Colours& c) {
    switch (tone) {
    case CellTone::Text: return c.text;
    case CellTone::Muted: return c.text_muted;
    case CellTone::Good: return c.good;
    case CellTone::Warn: return c.warn;
    case CellTone::Bad: return c.bad;
    case CellTone::String: return c.code_string;
    case CellTone::Number: return c.code_number;
    case CellTone::Keyword: return c.code_keyword;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return c.text_muted;
}

ValueCell value_cell(const ItemRow& item, const tessel_ui::theme::Colours& palette) {
    // Only text and tone are carried over: italics, strike and the number after a label are
    // dropped, so outside the grid a Bad value is marked by its colour alone.
    ItemCell cell = value_cell(item);
    return {std::move(cell.text), tone_colour(cell.tone, palette)};
}

ItemCell item_cell(const SnapshotItem& item, GridColumnId column, const CellFacts& facts) {
    const ItemRow& row = *item;
    switch (column) {
    case GridColumnId::Handle: return handle_cell(row, facts.selected);
    case GridColumnId::Glyph: return glyph_cell(row.status);
    case GridColumnId::Name: return name_cell(row, facts.conn);
    case GridColumnId::Value: return value_cell(row);
    case GridColumnId::Unit: return text_cell(row.units, CellTone::Muted);
    case GridColumnId::Status: return status_cell(row.status);
    case GridColumnId::SourceTime: return source_time_cell(item);
    case GridColumnId::Sampling: return sampling_cell(row);
    case GridColumnId::Type: return text_cell(views::value_type_text(row.value), CellTone::Muted);
    case GridColumnId::Node: break;
    }
    // The node column leaves the switch to end here, as would a column number outside the enum.
    // This is the one cell that depends on the notation.
    return text_cell(views::node_id_text(facts.conn, row.node, facts.notation), CellTone::Muted);
}

// Stripe and highlight are drawn before the text so that the text lies on top. The glyph and type
// columns return early, the first because it has no text and the second because it uses its own
// font; the rest share the monospace path at the end.
void paint_item_cell(const tessel_ui::widgets::rich_grid::CellContext& context, tessel_ui::Fonts& fonts,
                     const ItemCell& cell, const tessel_ui::theme::Colours& c, float intensity) {
    const tessel_ui::Rect& rect = context.rect;
    switch (GridColumnId(context.column)) {
    case GridColumnId::Handle:
        if (cell.stripe)
            context.painter.rect_filled(tessel_ui::Rect(rect.min, {rect.min.x + stripe_width, rect.max.y}), 0,
                                        tone_colour(*cell.stripe, c));
        break;
    case GridColumnId::Glyph:
        context.painter.glyph(rect.centre(), glyph_font, cell.glyph, tone_colour(cell.tone, c));
        return;
    case GridColumnId::Value:
        // Intensity scales the fill's opacity: the highlight steps 1, 2/3 and 1/3 give about 0.16,
        // 0.107 and 0.053 of the accent colour, and 0 draws no fill.
        if (intensity > 0) context.painter.rect_filled(rect, 0, c.accent.multiply(value_fill_opacity * intensity));
        break;
    case GridColumnId::Type: paint_text(context, fonts, cell, c, type_font); return;
    default: break;
    }
    const float width = paint_text(context, fonts, cell, c, cell_font);
    if (cell.pencil) paint_pencil(context, width, c);
}

}  // namespace opc_ui::items
