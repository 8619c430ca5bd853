// The field list beside the hex view (a compact list or a table on the rich grid) and the legend of
// the MQTT packet colours.
#include <tessel_ui/widgets/hexview.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <hvx_core/hex_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessel_ui::widgets::hexview {
namespace {

constexpr float indent_per_level = 12;
constexpr std::size_t table_bytes_shown = 10;

// Depth 2 moves the name 24 points right. The compact list must count this both when measuring and
// when cutting names.
float indent_of(const HexField& f) { return indent_per_level * float(f.depth); }

// Prefix, name and encoding of a field in `font`.
TextJob name_job(const theme::Colours& c, const HexField& f, FontId font) {
    TextJob job;
    if (!f.prefix.empty()) job.append(f.prefix, 0, TextFormat::simple(font, c.text_muted));
    // The gap separates the name from a prefix; without one the name starts flush left.
    const float gap = f.prefix.empty() ? 0.0f : 5.0f;
    // A group keeps the size of the given font but switches to semibold, and its encoding is not
    // shown.
    if (f.group) job.append(f.name, gap, TextFormat::simple({font.size, FontFamily::InterSemibold}, c.text));
    else job.append(f.name, gap, TextFormat::simple(font, f.value_tone == 1 ? c.text_muted : c.text_secondary));
    if (!f.group && !f.encoding.empty())
        job.append(f.encoding, 6, TextFormat::simple(FontId::proportional(10.5f), c.text_muted));
    return job;
}

void one_line_cut(TextJob& job, float width) {
    // Breaking anywhere lets a long name without spaces be cut in mid-word and end in the
    // ellipsis. A negative width becomes 0.
    job.wrap.max_width = std::max(width, 0.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = "…";
}

Colour compact_value_colour(const theme::Colours& c, const HexField& f) {
    // Differs from the table's version in tone 1 and in the plain case, where a value that is no
    // group takes the number colour. Tones beyond 3 count as plain.
    switch (f.value_tone) {
    case 1: return c.text_secondary;
    case 2: return c.good;
    case 3: return c.bad;
    default: return f.group ? c.text_muted : c.code_number;
    }
}

Colour table_value_colour(const theme::Colours& c, const HexField& f) {
    switch (f.value_tone) {
    case 1: return c.text_muted;
    case 2: return c.good;
    case 3: return c.bad;
    default: return f.group ? c.text_muted : c.text;
    }
}

TextJob compact_bytes_job(const theme::Colours& c, std::span<const std::uint8_t> bytes, const HexField& f) {
    // A field without a range shows the word "derived", which is no data and so stays muted
    // whatever its class.
    TextFormat format = TextFormat::simple(FontId::monospace(12), f.range ? class_colour(c, f.colour_class) : c.text_muted);
    if (f.colour_class == 7) format.underline = Stroke{1, c.field_border};
    return TextJob::single(bytes_column_text(bytes, f, false), format);
}

TextJob compact_value_job(const theme::Colours& c, const HexField& f, float width) {
    const Colour colour = compact_value_colour(c, f);
    TextJob job = TextJob::single(f.value, TextFormat::simple(FontId::monospace(12), colour));
    // A check that is present but false draws the cross; only an unset one draws no icon. The icon
    // shares the value's colour.
    if (f.check) job.append(*f.check ? icons::check : icons::x, 5, TextFormat::simple({11, FontFamily::Icons}, colour));
    if (!f.note.empty()) job.append(fmt::format("  {}", f.note), 0, TextFormat::simple(FontId::monospace(12), c.text_muted));
    // No row limit is set, so a long value wraps and makes its row taller instead of being cut.
    job.wrap.max_width = width;
    return job;
}

// Works in two passes, since the column widths depend on every field and must be known before the
// first row is placed. The first pass lays out the bytes and name of all fields on each call, also
// those scrolled out of view.
FieldListOutput compact_list(Ui& ui, const FieldList& list, const LinkState& link) {
    FieldListOutput out;
    const FieldSource& fields = *list.fields;
    const theme::Colours& c = ui.colours();
    Fonts& fonts = ui.fonts();
    const FontId name_font = FontId::proportional(12);

    // Measuring pass: the widest bytes text and the widest name with its indent.
    float widest_bytes = 0, widest_name = 0;
    for (std::size_t i = 0; i < fields.len(); ++i) {
        const HexField f = fields.get(i);
        widest_bytes = std::max(widest_bytes, fonts.layout(compact_bytes_job(c, list.bytes, f))->size.x);
        widest_name = std::max(widest_name, fonts.layout(name_job(c, f, name_font))->size.x + indent_of(f));
    }
    // The caps keep one long entry from taking the whole width. Bytes beyond theirs wrap, while
    // names are cut to one line.
    const float bw = std::min(widest_bytes, 118.0f);
    const float nw = std::min(widest_name, 160.0f);

    for (std::size_t i = 0; i < fields.len(); ++i) {
        const HexField f = fields.get(i);
        const float width = ui.available_width();
        // The 40 is the left margin of 12 plus two column gaps of 14, and the 10 is kept free at
        // the right. With width 400, bw 100 and nw 120 the value gets 130; it never gets less than
        // 60, even if that overruns the row.
        const float vw = std::max(width - (bw + nw + 40) - 10, 60.0f);
        TextJob bytes_job = compact_bytes_job(c, list.bytes, f);
        // One point above the column width, so that the entry whose own width set bw does not sit
        // exactly on the wrap limit.
        bytes_job.wrap.max_width = bw + 1;
        TextJob name = name_job(c, f, name_font);
        // The measured name width included the indent, so it comes off again here: with nw 160 and
        // depth 2 the name may use 160 - 24 + 1 = 137 points.
        one_line_cut(name, std::max(nw - indent_of(f), 0.0f) + 1);
        const GalleyRef bytes_g = fonts.layout(bytes_job);
        const GalleyRef name_g = fonts.layout(name);
        const GalleyRef value_g = fonts.layout(compact_value_job(c, f, vw));
        const float tallest = std::max({bytes_g->size.y, name_g->size.y, value_g->size.y});
        // Leaves three points above and below the tallest cell, with 22 as the least height.
        const Response r = ui.allocate({width, std::max(tallest + 6, 22.0f)}, Sense::Click);
        if (r.hovered) out.hovered = i;
        if (r.clicked) out.clicked = i;
        // Skips only the painting. The space above must be allocated for hidden rows as well, or
        // the rows after them would move up.
        if (!r.visible) continue;
        const Painter p = ui.painter();
        const Rect& row = r.rect;
        // Selection wins over either hover. An empty optional never equals an index, so no
        // selection matches no row.
        if (list.selected == i) p.rect_filled(row, 0, c.selection_soft);
        else if (r.hovered || (list.link && link.hex_hovered == i)) p.rect_filled(row, 0, c.faint);
        p.hline(row.min.x, row.max.x, row.min.y + 0.5f, Stroke{1, c.divider});
        const float top = row.min.y + 3;
        p.galley({row.min.x + 12, top}, *bytes_g, c.text_muted);
        p.galley({row.min.x + bw + 26 + indent_of(f), top}, *name_g, c.text_secondary);
        p.galley({row.min.x + bw + nw + 40, top}, *value_g, c.text);
    }
    return out;
}

FieldListOutput table(Ui& ui, const FieldList& list, const LinkState& link) {
    const FieldSource& fields = *list.fields;
    static const std::array<GridColumn, 4> columns{{
        {"off", std::nullopt, 42, true, false},
        {"field", std::nullopt, 160, false, true},
        {"value", std::nullopt, 98, false, true},
        {"bytes", std::nullopt, 78, false, false},
    }};
    const Id grid_id = list.id.with("table");
    // Filled in by `draw` through a reference and read at the end, so `draw` must have run before
    // table returns, on both the child and the direct path.
    GridOutput grid;
    const auto draw = [&](Ui& inner) {
        const rich_grid::RowTint tint = [&](std::size_t row) -> std::optional<Colour> {
            // Tints the row of the field under the pointer in the hex view, which is known from
            // the shared record.
            if (list.link && link.hex_hovered == row) return inner.colours().faint;
            return std::nullopt;
        };
        grid = rich_grid::show(
            inner, grid_id, grid_id.with("scroll"), columns, fields.len(), list.selected, list.scroll_to, tint,
            [&](Ui& body, const rich_grid::CellContext& cell) {
                // Fetched anew for every cell, so FieldSource::get should stay cheap.
                const HexField f = fields.get(cell.row);
                const theme::Colours& c = body.colours();
                Fonts& fonts = body.fonts();
                switch (cell.column) {
                case 0:
                    // A derived field has no offset, so its cell stays blank.
                    if (f.range)
                        rich_grid::cell_text(cell, fonts, fmt::format("{}", f.range->start), FontId::monospace(12.5f),
                                             c.text_muted);
                    break;
                case 1: {
                    // The cell is const, so a copy is shifted. Only its left edge moves, which
                    // leaves deeper names less room but the same right edge.
                    rich_grid::CellContext indented = cell;
                    indented.rect.min.x += indent_of(f);
                    rich_grid::cell_job(indented, fonts, name_job(c, f, FontId::proportional(12)));
                    break;
                }
                case 2:
                    rich_grid::cell_text(cell, fonts, f.value, FontId::monospace(12.5f), table_value_colour(c, f));
                    break;
                default:
                    rich_grid::cell_text(cell, fonts, bytes_column_text(list.bytes, f, true), FontId::monospace(11),
                                         c.text_muted);
                    break;
                }
            });
    };
    if (list.max_height) {
        const float mh = *list.max_height;
        // Fits the content between a floor of 78 and the cap, and the cap wins if it is lower.
        // With mh 200, content of 120 gives 120 and content of 40 gives 78; with mh 50 the result
        // is 50.
        const float height = std::max(std::min(float(fields.len()) * grid_row_height + grid_header_height, mh),
                                      std::min(mh, 78.0f));
        const Rect area = ui.allocate({ui.available_width(), std::max(height, 0.0f)}, Sense::Hover).rect;
        ui.child(area, draw);
    } else {
        draw(ui);
    }
    return {grid.clicked, grid.hovered};
}

}  // namespace

std::string bytes_column_text(std::span<const std::uint8_t> bytes, const HexField& f, bool table) {
    // Tested before the group flag, so a group without a range also reads "derived".
    if (!f.range) return "derived";
    if (f.group) return {};
    const ByteRange r = f.range->clamped(bytes.size());
    // After clamped, the start is at most the size and the end is not before the start, which
    // subspan and the subtraction rely on.
    const std::span<const std::uint8_t> all = bytes.subspan(r.start, r.end - r.start);
    if (!table) return hvx_core::hex::spaced(all);
    std::string out = hvx_core::hex::spaced(all.first(std::min(all.size(), table_bytes_shown)));
    // Measures the field's stated range, not the bytes at hand: a field 0..12 with only 6 bytes of
    // data shows those six and the mark, while one of exactly ten shows none. The min keeps an
    // inverted range from wrapping to a huge length.
    if (f.range->end - std::min(f.range->start, f.range->end) > table_bytes_shown) out += " …";
    return out;
}

FieldListOutput field_list(Ui& ui, const FieldList& list) {
    // Without fields nothing is drawn, and the shared hover record is left as it was.
    if (!list.fields) return {};
    Context& ctx = ui.ctx();
    const LinkState* stored = list.link ? ctx.memory().get<LinkState>(link_id(list.id)) : nullptr;
    // A copy taken before drawing, so the comparison below sees the hover as it stood when the
    // rows were painted.
    const LinkState link = stored ? *stored : LinkState{};
    const FieldListOutput out = list.compact ? compact_list(ui, list, link) : table(ui, list, link);
    // Leaving the list must be stored too: the hex view prefers list_hovered, so a stale row would
    // keep its shade and mask the byte hover. The other half is written back unchanged.
    if (list.link && link.list_hovered != out.hovered) {
        ctx.memory().put(link_id(list.id), LinkState{out.hovered, link.hex_hovered});
        ctx.request_repaint();
    }
    return out;
}

TextJob legend_job(const theme::Colours& c, std::span<const LegendEntry> entries) {
    TextJob job;
    for (std::size_t i = 0; i < entries.size(); ++i)
        job.append(entries[i].label, i == 0 ? 0.0f : 10.0f,
                   TextFormat::simple(FontId::monospace(10.5f), class_colour(c, entries[i].colour_class)));
    return job;
}

void legend(Ui& ui, std::span<const LegendEntry> entries) {
    // Laid out first because the allocated space is exactly the size of the text.
    const GalleyRef g = ui.fonts().layout(legend_job(ui.colours(), entries));
    const Response r = ui.allocate(g->size, Sense::Hover);
    if (r.visible) ui.painter().galley(r.rect.min, *g, ui.colours().text_muted);
}

void packet_legend(Ui& ui) {
    // The array order is the display order, and each number goes through class_colour, so "topic"
    // with class 5 takes the number colour. The labels match a hex view only if its fields use the
    // same class numbers.
    static constexpr std::array<LegendEntry, 5> entries{{
        {"fixed header", 1}, {"packet id · alias", 3}, {"topic", 5}, {"properties", 4}, {"reason", 6}}};
    legend(ui, entries);
}

}  // namespace tessel_ui::widgets::hexview
